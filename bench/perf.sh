#!/usr/bin/env bash
# Times whole merges of three design shapes against the read-and-write floor.
#
#   bench/perf.sh BUILD [SIZES...]              one build (default sizes 200000 2000000)
#   bench/perf.sh --vs OLD_BUILD NEW_BUILD [SIZES...]   two builds, row by row, and the ratio
#
# BUILD is a build folder holding torvask, or the program itself. For every shape
# (flat, wide, deep) and size the design is generated once and cached in
# $PERF_WORK (default /tmp/torvask-perf); the program runs three times and the
# floor (bench/floor.cpp: read every input as often as the merge reads it,
# write a file of the output's size, fsync, rename) three times, and the
# fastest of each counts. Columns: time and floor in seconds, their ratio,
# peak resident memory, that memory per flattened symbol, and the phase times
# when the build prints them with --progress (PERF_PHASES=0 turns that off).
# PERF_RUNS changes the number of runs, PERF_SHAPES the shapes, PERF_SEED the seed.
# A build that takes --threads runs each design at every count of PERF_THREADS
# (default "1 2 all", all being the CPUs this process may use); the phases then
# show each phase's time and the peak memory at its end (MiB).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=${PERF_WORK:-/tmp/torvask-perf}
runs=${PERF_RUNS:-3}
seed=${PERF_SEED:-1}
read -r -a shapes <<<"${PERF_SHAPES:-flat wide deep}"
mkdir -p "$work"

usage() {
  echo "usage: $0 BUILD [SIZES...] | $0 --vs OLD_BUILD NEW_BUILD [SIZES...]" >&2
  exit 2
}

binary() {
  local b=$1
  [ -d "$b" ] && b=$b/torvask
  [ -x "$b" ] || { echo "perf.sh: no program at $b" >&2; exit 2; }
  readlink -f "$b"
}

# The generator and the floor are single files, built here so that any build
# (an old one included) can be measured with the same designs.
tool() {
  local name=$1 src=$here/$1.cpp
  local sum
  sum=$(md5sum "$src" | cut -c1-10)
  local exe=$work/tools/$name-$sum
  if [ ! -x "$exe" ]; then
    mkdir -p "$work/tools"
    ${CXX:-c++} -std=c++20 -O2 -o "$exe.tmp" "$src"
    mv "$exe.tmp" "$exe"
  fi
  echo "$exe"
}

gen=$(tool gen_shapes)
floor=$(tool floor)
gensum=$(basename "$gen" | sed 's/.*-//')

# design SHAPE SIZE -> prints the design folder (generated once)
design() {
  local dir=$work/$1-$2-$seed-$gensum
  if [ ! -f "$dir/nsyms" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    "$gen" "$1" "$2" "$seed" "$dir" >"$dir/nsyms.tmp"
    mv "$dir/nsyms.tmp" "$dir/nsyms"
  fi
  echo "$dir"
}

# Does this build print phase times with --progress?
phases_of() {
  [ "${PERF_PHASES:-1}" = 0 ] && return 1
  local t
  t=$(mktemp -d "$work/probe-XXXXXX")
  "$gen" flat 20 1 "$t" >/dev/null
  local ok=1
  if (cd "$t" && "$1" --progress top out >/dev/null 2>err) && grep -Eq 'phase [^ ]+ [0-9.]+ s' "$t/err"; then ok=0; fi
  rm -rf "$t"
  return $ok
}

# Does this build take --threads?
threads_of() {
  local t
  t=$(mktemp -d "$work/probe-XXXXXX")
  "$gen" flat 20 1 "$t" >/dev/null
  local ok=1
  if (cd "$t" && "$1" --threads=1 top out >/dev/null 2>&1); then ok=0; fi
  rm -rf "$t"
  return $ok
}

now() { echo "${EPOCHREALTIME/,/.}"; }

# measure BIN DIR PHASES [THREADS] -> sets best (s), rss (KiB), outsize, phasetxt
measure() {
  local bin=$1 dir=$2 useph=$3 nthreads=${4:-}
  local args=(top out)
  [ "$useph" = 1 ] && args=(--progress top out)
  [ -n "$nthreads" ] && args=("--threads=$nthreads" "${args[@]}")
  best=""
  rss=0
  phasetxt=""
  local i t0 t1 el m
  for ((i = 0; i < runs; i++)); do
    rm -f "$dir/out.qel" "$dir/out.mrg"
    t0=$(now)
    (cd "$dir" && /usr/bin/time -f '%M' -o .rss "$bin" "${args[@]}" >.stdout 2>.stderr) || {
      echo "perf.sh: $bin failed on $dir (see $dir/.stdout)" >&2
      exit 1
    }
    t1=$(now)
    el=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    m=$(tail -1 "$dir/.rss")
    [ "$m" -gt "$rss" ] && rss=$m
    if [ -z "$best" ] || awk -v a="$el" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$el
      if [ "$useph" = 1 ]; then
        phasetxt=$(grep -Eo 'phase [^ ]+ [0-9.]+ s(, peak [0-9]+ KiB)?' "$dir/.stderr" |
          awk '{ printf "%s%s=%s", sep, $2, $3; if ($6 != "") printf "/%.0fM", $6 / 1024; sep = " " }')
      fi
    fi
  done
  outsize=$(stat -c %s "$dir/out.qel")
}

# floortime DIR OUTSIZE -> sets fbest
floortime() {
  local dir=$1 size=$2 i t0 t1 el
  fbest=""
  for ((i = 0; i < runs; i++)); do
    rm -f "$dir/floor.out"
    t0=$(now)
    "$floor" "$dir/files.txt" "$size" "$dir/floor.out" >/dev/null
    t1=$(now)
    el=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$fbest" ] || awk -v a="$el" -v b="$fbest" 'BEGIN { exit !(a < b) }'; then fbest=$el; fi
  done
  rm -f "$dir/floor.out"
}

header() {
  printf '%-5s %-6s %9s %7s %8s %7s %7s %10s %8s  %s\n' build shape symbols threads "time s" "floor s" "x floor" "RSS MiB" "B/symbol" phases
}

# row LABEL SHAPE NSYMS THREADS TIME FLOOR RSSKIB PHASES
row() {
  awk -v l="$1" -v s="$2" -v n="$3" -v th="$4" -v t="$5" -v f="$6" -v r="$7" -v p="$8" 'BEGIN {
    printf "%-5s %-6s %9d %7s %8.3f %7.3f %7.1f %10.1f %8.1f  %s\n", l, s, n, th, t, f, (f > 0 ? t / f : 0), r / 1024, r * 1024 / n, p }'
}

[ $# -ge 1 ] || usage
mode=one
if [ "$1" = --vs ]; then
  [ $# -ge 3 ] || usage
  mode=vs
  old=$(binary "$2")
  new=$(binary "$3")
  shift 3
else
  new=$(binary "$1")
  shift
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200000 2000000)

newph=0
phases_of "$new" && newph=1
# The thread counts to run the new build at ("" when it has no such option).
counts=("")
if threads_of "$new"; then
  read -r -a counts <<<"${PERF_THREADS:-1 2 all}"
  for i in "${!counts[@]}"; do
    [ "${counts[$i]}" = all ] && counts[$i]=$(nproc)
  done
fi
oldph=0
if [ $mode = vs ]; then phases_of "$old" && oldph=1; fi

header
declare -A pertime oldtime
for shape in "${shapes[@]}"; do
  for size in "${sizes[@]}"; do
    dir=$(design "$shape" "$size")
    n=$(cat "$dir/nsyms")
    if [ $mode = vs ]; then
      measure "$old" "$dir" "$oldph"
      ot=$best orss=$rss
      floortime "$dir" "$outsize"
      row old "$shape" "$n" - "$ot" "$fbest" "$orss" "$phasetxt"
    fi
    floored=0
    for nthreads in "${counts[@]}"; do
      measure "$new" "$dir" "$newph" "$nthreads"
      nt=$best nrss=$rss
      if [ $mode != vs ] && [ $floored = 0 ]; then
        floortime "$dir" "$outsize"
        floored=1
      fi
      label=new; [ $mode = vs ] || label=-
      row "$label" "$shape" "$n" "${nthreads:--}" "$nt" "$fbest" "$nrss" "$phasetxt"
      if [ $mode = vs ]; then
        awk -v a="$ot" -v b="$nt" -v c="$orss" -v d="$nrss" 'BEGIN {
          printf "ratio new/old: time %.3f, RSS %.3f\n", (a > 0 ? b / a : 0), (c > 0 ? d / c : 0) }'
      fi
    done
    # The growth below is that of the last thread count.
    pertime[$shape,$size]=$(awk -v t="$nt" -v n="$n" 'BEGIN { printf "%.6g", t / n }')
    [ $mode = vs ] && oldtime[$shape,$size]=$(awk -v t="$ot" -v n="$n" 'BEGIN { printf "%.6g", t / n }')
  done
done

if [ ${#sizes[@]} -gt 1 ]; then
  first=${sizes[0]}
  last=${sizes[${#sizes[@]} - 1]}
  echo "growth of time per symbol from $first to $last symbols (1.0 = linear):"
  for shape in "${shapes[@]}"; do
    awk -v s="$shape" -v a="${pertime[$shape,$first]}" -v b="${pertime[$shape,$last]}" \
      -v c="${oldtime[$shape,$first]:-}" -v d="${oldtime[$shape,$last]:-}" 'BEGIN {
      printf "  %-5s %.2f", s, (a > 0 ? b / a : 0)
      if (c > 0) printf " (old %.2f)", d / c
      printf "\n" }'
  done
fi
