#!/usr/bin/env bash
# The floor of the benchmark reads each listed file as often as listed, writes
# exactly the size asked for under the output name and leaves no work file;
# a list naming a missing file fails before the output is touched.
#   floor_check.sh FLOOR
set -u
floor=$(readlink -f "${1:?floor}")
work=$(mktemp -d /tmp/torvask-floor-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
bad() { echo "FAIL $*"; fail=1; }

head -c 1000 /dev/zero >a.qel
printf 'abc' >b.qel
printf '3 a.qel\n2 b.qel\n' >files.txt
echo old >out.qel
got=$("$floor" files.txt 1234567 out.qel) || bad "exit code $?"
[ "$got" = "3006 bytes read" ] || bad "read \"$got\", not 3006 bytes"
[ "$(stat -c %s out.qel)" = 1234567 ] || bad "output of $(stat -c %s out.qel) bytes"
compgen -G 'FLR*' >/dev/null && bad "work file left behind"

echo kept >out.qel
printf '1 a.qel\n1 missing.qel\n' >bad.txt
"$floor" bad.txt 10 out.qel 2>/dev/null && bad "a missing input did not fail"
[ "$(cat out.qel)" = kept ] || bad "the output changed although an input was missing"
[ $fail = 0 ] && echo "floor: all checks passed"
exit $fail
