#!/usr/bin/env bash
# Sources the bash completion and checks what it offers for a table of command
# lines, in a folder holding netlists in both letter cases, other files and
# directories.
# Usage: completion_test.sh contrib/torvask.bash
set -u
script=$(readlink -f "${1:?completion script}")
work=$(mktemp -d /tmp/torvask-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir lib lib2 lists
touch top.qel design.MAP list.qel notes.txt rep.mrg lib/inner.qel

# shellcheck source=/dev/null
source "$script" || { echo "FAIL: the script does not source"; exit 1; }
complete -p torvask >/dev/null 2>&1 || { echo "FAIL: no completion registered for torvask"; exit 1; }

# Prints the sorted offers for the words given; the last word is the one completed.
offers() {
  COMP_WORDS=(torvask "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _torvask
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

fail=0
# words separated by '|', the last one completed ('' stands for an empty word)
#   => the offers expected, sorted
while IFS= read -r line; do
  words=${line%% =>*}
  expected=${line#*=>}
  expected=${expected# }
  IFS='|' read -r -a argv <<<"$words"
  for i in "${!argv[@]}"; do [ "${argv[$i]}" = "''" ] && argv[$i]=; done
  got=$(offers "${argv[@]}")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: torvask ${words//|/ } offers [$got], expected [$expected]"
    fail=1
  fi
done <<'CASES'
'' => design.MAP lib lib2 list.qel lists top.qel
l => lib lib2 list.qel lists
top.qel|l => lib lib2 list.qel lists
lib/ => lib/inner.qel
-d|l => lib lib2 lists
-D|l => lib lib2 lists
-a|-d|li => lib lib2 lists
-o|n => notes.txt
-o|r => rep.mrg
-p|'' =>
-dli => -dlib/ -dlib2/ -dlists/
-onot => -onotes.txt
- => -a -d -f -h -o -p -q -x
-- => --dot-instances --dot= --help --json= --message-format= --progress --strict --threads= --verilog= --version
--m => --message-format=
--message-format|=|'' => gnu plain
--message-format|=|g => gnu
--message-format|= => gnu plain
--message-format=p => --message-format=plain
--message-format= => --message-format=gnu --message-format=plain
--d => --dot-instances --dot=
--pro => --progress
--str => --strict
--thr => --threads=
--threads|= =>
--dot|=|n => notes.txt
--json|= => design.MAP lib lib2 list.qel lists notes.txt rep.mrg top.qel
--json=n => --json=notes.txt
--ver => --verilog= --version
--verilog|=|n => notes.txt
--verilog|= => design.MAP lib lib2 list.qel lists notes.txt rep.mrg top.qel
--verilog=r => --verilog=rep.mrg
CASES
[ $fail = 0 ] && echo "completion: all cases pass"
exit $fail
