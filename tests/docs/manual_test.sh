#!/usr/bin/env bash
# The manual page renders without a single groff warning, it shows every
# message of the catalogue (manual_check reads the catalogue itself, so a
# message added later is caught too), and its OPTIONS describe every option
# letter the command line handles and every long option that --help lists.
# Usage: manual_test.sh MANUAL_CHECK docs/torvask.1 SOURCE_DIR TORVASK
set -u
check=${1:?manual_check binary}
manual=${2:?manual page}
src=${3:?source folder}
torvask=${4:?torvask binary}
if ! command -v groff >/dev/null; then
  echo "FAIL: groff is needed to check the manual page (Debian: apt-get install groff-base)"
  exit 1
fi
fail=0
warnings=$(groff -man -ww -z "$manual" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns about $manual:"
  echo "$warnings"
  fail=1
fi
# Plain text without bold or underline marks, on lines long enough that no
# message is broken or hyphenated.
text=$(mktemp /tmp/torvask-manual-XXXXXX)
trap 'rm -f "$text"' EXIT
groff -man -Tascii -P-cbou -rLL=5000n "$manual" >"$text" 2>/dev/null
"$check" "$text" || fail=1

# Option letters: the cases of the command line's letter switch. Long options:
# the ones --help lists, once the program has it.
options=$(grep -o "case '[a-z]'" "$src/src/driver/cmdline.cpp" | sed "s/case '\(.\)'/-\1/")
[ -n "$options" ] || { echo "FAIL: no option letters found in src/driver/cmdline.cpp"; fail=1; }
if help=$("$torvask" --help 2>/dev/null); then
  options+=$'\n'$(printf '%s\n' "$help" | grep -oE '^ +--[a-z]+' | tr -d ' ')
fi
described=$(sed -n '/^OPTIONS/,/^[A-Z]/p' "$text" | grep -oE '^ +--?[a-z]+' | tr -d ' ')
for option in $options; do
  grep -qx -- "$option" <<<"$described" || { echo "FAIL: OPTIONS does not describe $option"; fail=1; }
done
[ $fail = 0 ] && echo "manual: renders cleanly and lists every message"
exit $fail
