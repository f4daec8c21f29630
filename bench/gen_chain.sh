#!/usr/bin/env bash
# Writes a chain hierarchy N levels deep into DIR: top.qel instantiates c1, c1
# instantiates c2, ..., and cN holds one flip-flop. Every level is a file of its
# own and passes its two pins down by the same names, so the whole chain binds
# to the two nets of the top level; the top instance carries a LOC that every
# level inherits down to the flip-flop.
#   bench/gen_chain.sh N DIR
set -euo pipefail
n=${1:?depth}
dir=${2:?directory}
mkdir -p "$dir"
cd "$dir"
printf '%s\n' 'ZEBNET, 4' 'PART, 4005' 'SYM, U, c1, LOC=AB' 'PIN, A, I, IN' 'PIN, Y, O, OUT' 'END' \
  'SYM, B, IBUF' 'PIN, I, I, PAD' 'PIN, O, O, IN' 'END' 'EXT, PAD, I, P5' 'EXT, OUT, O,' 'EOF' >top.qel
for ((i = 1; i < n; i++)); do
  printf 'ZEBNET, 4\nPART, 4005\nSYM, U, c%d\nPIN, A, I, A\nPIN, Y, O, Y\nEND\nEXT, A, I,\nEXT, Y, O,\nEOF\n' \
    $((i + 1)) >"c$i.qel"
done
printf '%s\n' 'ZEBNET, 4' 'PART, 4005' 'SYM, F, DFF' 'PIN, D, I, A' 'PIN, C, I, A' 'PIN, Q, O, Y' 'END' \
  'EXT, A, I,' 'EXT, Y, O,' 'EOF' >"c$n.qel"
