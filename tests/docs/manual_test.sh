#!/usr/bin/env bash
# The manual page renders without a single groff warning, and it shows every
# message of the catalogue (manual_check reads the catalogue itself, so a
# message added later is caught too).
# Usage: manual_test.sh MANUAL_CHECK docs/torvask.1
set -u
check=${1:?manual_check binary}
manual=${2:?manual page}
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
[ $fail = 0 ] && echo "manual: renders cleanly and lists every message"
exit $fail
