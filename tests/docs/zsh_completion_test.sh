#!/usr/bin/env bash
# Loads the zsh completion into an interactive zsh on a pseudo-terminal and
# checks what it offers for a table of command lines, in a folder holding
# netlists in both letter cases, other files and directories. The terminal is
# read up to a marker the shell prints once the completion is done: no wait
# stands for "it is still working". Exits 77 (skipped) where zsh is missing.
# Usage: zsh_completion_test.sh contrib/_torvask
set -u
# shellcheck source=tests/docs/completion_cases.sh
source "$(dirname "$0")/completion_cases.sh"
script=$(readlink -f "${1:?completion script}")
command -v zsh >/dev/null || { echo "skip: zsh is not installed"; exit 77; }
work=$(mktemp -d /tmp/torvask-zsh-XXXXXX)
fpathdir=$(mktemp -d /tmp/torvask-zshfpath-XXXXXX)
trap 'rm -rf "$work" "$fpathdir"' EXIT
cp "$script" "$fpathdir/_torvask"
cd "$work" || exit 1
completion_folder

# What zsh shows after a Tab at the end of the command line $1: the listing of
# the matches, or the line it completed when one word matched. The rest of the
# input is sent only once $2 (a word the completion shows) is on the screen:
# keys that arrive while the completion runs would make zsh skip showing it.
screen() {
  HOME=$work ZDOTDIR=$work timeout 60 zsh -f -c '
    zmodload zsh/zpty
    zpty z "zsh -f -i"
    zpty -w z "PS1=\"> \"; fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; zstyle \":completion:*\" verbose no; LISTMAX=0; unsetopt beep listambiguous; print -r -- S\${:-TART}"
    zpty -r z out "*START*"
    zpty -w -n z "$2"$'"'"'\t'"'"'
    zpty -r z shown "*$3*"
    zpty -w -n z $'"'"'\C-u'"'"'
    zpty -w z "print -r -- D\${:-ONE}"
    zpty -r z rest "*DONE*"
    print -r -- "$shown$rest"
    zpty -d z' _ "$fpathdir" "$1" "$2"
}

# The sorted offers for a command line: the words listed below the line, or,
# when one word matched and there is no listing, the last word of the line as
# zsh completed it. The screen's control sequences become blanks, and a
# character followed by a backspace goes.
offers() {
  screen "$1" "${2#--*=}" | sed 's/\x1b\[[0-9;?]*[A-Za-z]/ /g; s/.\x08//g' | tr '\r' ' ' | awk '
    !seen && /torvask/ {
      seen = 1
      if (index($0, "print -r --")) done = 1
      line = $0
      sub(/.*> +/, "", line)
      sub(/ *print -r --.*/, "", line)
      sub(/ +$/, "", line)
      n = split(line, w, / +/)
      last = w[n]
      next
    }
    seen && !done {
      if (index($0, "print -r --")) done = 1
      text = $0
      sub(/torvask.*/, "", text)
      sub(/ *print -r --.*/, "", text)
      m = split(text, w, / +/)
      for (i = 1; i <= m; i++) if (w[i] != "") listed[w[i]] = 1
    }
    END {
      any = 0
      for (x in listed) { print x; any = 1 }
      if (!any) print last
    }' | sort | tr '\n' ' ' | sed 's/ $//'
}

fail=0
#   the command line => the offers expected, sorted
run_cases <<'CASES' || fail=1
torvask  => design.MAP lib/ lib2/ list.qel lists/ top.qel
torvask l => lib/ lib2/ list.qel lists/
torvask -d l => lib/ lib2/ lists/
torvask -o n => notes.txt
torvask - => --dot --dot-instances --help --json --message-format --progress --strict --threads --verilog --version -a -d -f -h -o -p -q -x
torvask --message-format= => gnu plain
torvask --message-format=p => --message-format=plain
torvask --str => --strict
torvask --json=r => --json=rep.mrg
torvask --verilog=n => --verilog=notes.txt
torvask --ver => --verilog --version
CASES
[ $fail = 0 ] && echo "zsh completion: all cases pass"
exit $fail
