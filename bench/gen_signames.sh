#!/usr/bin/env bash
# Writes DIR/sigs.qel: one netlist of N SIG records whose names stress the
# signal order, each about LEN characters long.
#   bench/gen_signames.sh SHAPE N LEN DIR
# Shapes:
#   digits   names of LEN random digits (values far beyond any integer)
#   prefix   a shared prefix of LEN-8 characters (letters and digit runs), then
#            a random number
#   zeros    N, then a random number of leading zeros, then random digits
#   mixed    random short pieces: letters, digit runs, runs of zeros, in both
#            letter cases (names repeat under case folding)
#   zerocomb N/2 names that leave a run of LEN ones with a '0' at every depth
#            (the digits after it compare equal up to their last one), then
#            N/2 names that follow the whole run
set -euo pipefail
shape=${1:?shape}
n=${2:?count}
len=${3:?length}
dir=${4:?directory}
mkdir -p "$dir"
awk -v shape="$shape" -v n="$n" -v len="$len" 'BEGIN {
  srand(4711)
  print "ZEBNET, 4"
  print "PART, 4005PC84"
  if (shape == "prefix") {
    pre = ""
    while (length(pre) < len - 8) pre = pre (rand() < 0.5 ? "A" : int(rand() * 1000))
    pre = substr(pre, 1, len - 8)
  }
  for (i = 0; i < n; i++) {
    s = ""
    if (shape == "zerocomb") {
      if (i < n / 2) {
        k = i % len
        s = sprintf("%*s", k, ""); gsub(/ /, "1", s)
        t = sprintf("%*s", len - k - 1, ""); gsub(/ /, "1", t)
        s = s "0" t "2"
      } else {
        s = sprintf("%*s", len, ""); gsub(/ /, "1", s)
        s = s "a" i
      }
    } else if (shape == "digits") {
      s = 1 + int(rand() * 9)
      while (length(s) < len) s = s int(rand() * 10)
    } else if (shape == "prefix") {
      s = pre int(rand() * 100000000)
    } else if (shape == "zeros") {
      s = "N"
      z = int(rand() * len / 2)
      for (k = 0; k < z; k++) s = s "0"
      while (length(s) < len) s = s int(rand() * 10)
    } else {
      while (length(s) < len) {
        t = rand()
        if (t < 0.3) s = s int(rand() * 20)
        else if (t < 0.4) s = s "00" int(rand() * 3)
        else if (t < 0.7) s = s (rand() < 0.5 ? "n" : "N")
        else s = s (rand() < 0.5 ? "ab" : "AB")
      }
    }
    print "SIG, " s ", C"
  }
  print "EOF"
}' >"$dir/sigs.qel"
