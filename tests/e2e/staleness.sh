#!/usr/bin/env bash
# Files and directories that change while a run reads them: every instance of
# a cell shows the file as it is when that instance is read, and every name is
# looked up in the directory as it is at that moment, whatever the run read
# before. The run is paused mid-way at a moment it cannot have passed (see
# paused_run), the files are changed, and the run goes on.
#
# Usage: TORVASK=path/to/torvask bash staleness.sh [case...]
set -u
shopt -s nullglob
# shellcheck source=tests/e2e/caselib.sh
source "$(dirname "$0")/caselib.sh"

# Warnings each instance of a cell prints: some 85 characters each, so that
# one instance prints about 1.7 MB, far more than a pipe (64 KiB), the console
# buffer (8 KiB) and a reader's own buffer hold together.
WARNINGS=20000

# --- the design: three instances of one cell ---
# Symbols are held, and their cells read, in the reverse of their order in the
# file: U1 is read first, then U2, then U3.
design() {
  cat >top.qel <<'QEL'
ZEBNET, 4
PART, 4005
SYM, U3, CELL
PIN, A, I, N3
PIN, Y, O, N4
END
SYM, U2, CELL
PIN, A, I, N2
PIN, Y, O, N3
END
SYM, U1, CELL
PIN, A, I, N1
PIN, Y, O, N2
END
EXT, N1, I, P1
EXT, N4, O, P2
EOF
QEL
}

# The cell: the gate named $2, then $WARNINGS gates that each draw a warning.
# Files made with the same kind of gate name have the same size.
cell() {
  awk -v gate="$2" -v n="$WARNINGS" 'BEGIN {
    print "ZEBNET, 4"; print "PART, 4005"
    printf "SYM, %s, INV\nPIN, I, I, A\nPIN, O, O, Y\nEND\n", gate
    for (i = 0; i < n; i++)
      printf "SYM, W%d, INV, BLKNM=B%d\nPIN, I, I, A\nPIN, O, O, W%d\nEND\n", i, i, i
    print "EXT, A, I,"; print "EXT, Y, O,"; print "EOF" }' >"$1"
}

# --- helpers ---

# Every case starts from an empty folder holding the top-level netlist.
case_setup() {
  rm -rf ./*
  design
}

want_count() {
  local got
  got=$(grep -cxF -- "$2" "$1" 2>/dev/null)
  [ "$got" = "$3" ] || fail "$1 holds the line '$2' $got times, wanted $3"
}

# Runs the program with the arguments and calls the function $change in the
# middle of the run. Standard output is a FIFO, read up to the $n-th line
# equal to $line: the run prints that line just after an instance opened its
# file, and goes on with that instance's warnings. Then nothing reads the FIFO
# while $change runs. The reader may have taken some bytes past the line (its
# buffer), but the instance prints far more than those, the pipe and the
# console buffer hold together: the run is still in that instance's messages,
# and opens the next instance's file only once the FIFO is read again. Then
# the FIFO is read to its end. stdout lacks the bytes the reader took past the
# line (they are warnings of the instance the pause is in).
#   paused_run LINE N CHANGE ARGS...
paused_run() {
  local line=$1 n=$2 change=$3
  shift 3
  rm -f console
  mkfifo console
  timeout 120 "$TORVASK" "$@" >console 2>stderr </dev/null &
  local pid=$!
  exec 3<console
  awk -v want="$line" -v n="$n" '{ print } $0 == want && ++seen == n { exit }' <&3 >stdout
  [ "$(grep -cxF -- "$line" stdout)" = "$n" ] || fail "the run ended before the pause"
  "$change"
  cat <&3 >>stdout
  exec 3<&-
  wait $pid
  rc=$?
  rm console
}

# The size and modification time (to the nanosecond) of a file.
sizetime() { stat -c '%s %.9Y' "$1"; }

# --- a file rewritten in place, its size and modification time kept ---

# The new bytes, the times put back as they were (as `cp -p` or `touch -r`
# leave them): only the change time tells the file changed.
rewrite_keeping_times() {
  local before
  before=$(sizetime cell.qel)
  cat new.qel >cell.qel
  touch -r times cell.qel
  [ "$(sizetime cell.qel)" = "$before" ] || fail "the rewrite changed size or time"
}

# Paused after the first instance opened the cell, and after the second (from
# which on its bytes are kept): the instances read later show the new bytes.
kept_bytes_follow_a_rewrite_with_the_same_times() {
  local pause
  for pause in 1 2; do
    cell cell.qel G1
    cell new.qel G2
    touch -r cell.qel times
    paused_run "    Read file cell.qel" $pause rewrite_keeping_times top out
    want_rc 0
    want_count stdout "    Read file cell.qel" 3
    no_line stdout "ERROR"
    local u
    for u in 1 2 3; do
      if [ $u -le $pause ]; then
        want_line out.qel "SYM, U$u/G1, INV"
      else
        want_line out.qel "SYM, U$u/G2, INV"
        no_line out.qel "SYM, U$u/G1, INV"
      fi
    done
  done
}

# --- directory entries that change ---

rename_to_other_case() { mv CELL.QEL Cell.Qel; }

# The cell's file is found without regard to case; renamed to another case
# after the first instance was read, it is found under its new name.
renamed_entry_is_found_under_its_new_name() {
  cell CELL.QEL G1
  paused_run "    Read file CELL.QEL" 1 rename_to_other_case top out
  want_rc 0
  no_line stdout "ERROR 220"
  want_count stdout "    Read file CELL.QEL" 1
  want_count stdout "    Read file Cell.Qel" 2
  want_line out.qel "SYM, U3/G1, INV"
}

add_earlier_entry() { cell CELL.QEl G2; }

# Of several names equal without regard to case the first in byte order is
# read: a name that comes before the one found so far, made after the first
# instance was read, is read from then on.
new_entry_is_seen() {
  cell Cell.QEL G1
  paused_run "    Read file Cell.QEL" 1 add_earlier_entry top out
  want_rc 0
  want_count stdout "    Read file Cell.QEL" 1
  want_count stdout "    Read file CELL.QEl" 2
  want_line out.qel "SYM, U1/G1, INV"
  want_line out.qel "SYM, U2/G2, INV"
  want_line out.qel "SYM, U3/G2, INV"
}

case_ kept_bytes_follow_a_rewrite_with_the_same_times
case_ renamed_entry_is_found_under_its_new_name
case_ new_entry_is_seen

finish
