#!/usr/bin/env bash
# Makes the cell graph shown in the README: a generated design of 20,000
# instances of one cell, two of another and 3,000 of a netlist that holds a
# third instance and a symbol whose netlist is missing, merged with --dot.
# Usage: docs/cellgraph-example.sh path/to/torvask   (writes docs/cellgraph-example.dot)
set -eu
torvask=$(readlink -f "${1:?path to torvask}")
out=$(cd "$(dirname "$0")" && pwd)/cellgraph-example.dot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk 'BEGIN { print "ZEBNET, 4"; print "PART, 4005"
  for (i = 1; i <= 20000; i++) printf "SYM, U%d, CELL\nPIN, A, I, N\nEND\n", i
  print "SYM, V1, OTHER\nPIN, A, I, N\nEND\nSYM, V2, OTHER\nPIN, A, I, N\nEND"
  for (i = 1; i <= 3000; i++) printf "SYM, M%d, MID\nPIN, A, I, N\nEND\n", i
  print "EXT, N, I,"; print "EOF" }' >top.qel
printf 'ZEBNET, 4\nPART, 4005\nSYM, F, DFF\nPIN, D, I, A\nEND\nEXT, A, I,\nEOF\n' >cell.qel
cp cell.qel other.qel
printf 'ZEBNET, 4\nPART, 4005\nSYM, C, CELL\nPIN, A, I, A\nEND\nSYM, X, NOPE\nEND\nEXT, A, I,\nEOF\n' >mid.qel
"$torvask" --dot="$out" top out >/dev/null
