#!/usr/bin/env bash
# Loads the fish completion into fish itself and checks what it offers for a
# table of command lines, in a folder holding netlists in both letter cases,
# other files and directories. Exits 77 (skipped) where fish is not installed.
# Usage: fish_completion_test.sh contrib/torvask.fish
set -u
# shellcheck source=tests/docs/completion_cases.sh
source "$(dirname "$0")/completion_cases.sh"
script=$(readlink -f "${1:?completion script}")
command -v fish >/dev/null || { echo "skip: fish is not installed"; exit 77; }
work=$(mktemp -d /tmp/torvask-fish-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
completion_folder

# The sorted offers (without their descriptions) for a command line; its last
# word is the one completed.
offers() {
  HOME=$work XDG_CONFIG_HOME=$work/.config fish --no-config -c \
    "source '$script'; complete -C '$1'" | cut -f1 | sort | tr '\n' ' ' | sed 's/ $//'
}

fail=0
#   the command line => the offers expected, sorted
run_cases <<'CASES' || fail=1
torvask  => design.MAP lib/ lib2/ list.qel lists/ top.qel
torvask l => lib/ lib2/ list.qel lists/
torvask top.qel l => lib/ lib2/ list.qel lists/
torvask lib/ => lib/inner.qel
torvask -d l => lib/ lib2/ lists/
torvask -o n => notes.txt
torvask -- => --dot --dot-instances --help --json --message-format --progress --strict --threads --verilog --version
torvask --message-format= => --message-format=gnu --message-format=plain
torvask --message-format=g => --message-format=gnu
torvask --str => --strict
torvask --thr => --threads
torvask --dot=n => --dot=notes.txt
torvask --json=r => --json=rep.mrg
torvask --verilog=n => --verilog=notes.txt
torvask --ver => --verilog --version
CASES
[ $fail = 0 ] && echo "fish completion: all cases pass"
exit $fail
