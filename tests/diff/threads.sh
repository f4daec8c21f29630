#!/usr/bin/env bash
# Whatever the number of threads, a run leaves the same bytes: the console
# (both streams), the exit code, the merged netlist, the report and the side
# files. Designs: the bundled example and its troubled variant, and generated
# designs of every shape, with and without planted trouble, each at one, two
# and eight threads and at the default, with a set of options.
#
#   threads.sh TORVASK SHAPES_GEN
set -uo pipefail
torvask=$(readlink -f "$1")
gen=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
work=$(mktemp -d /tmp/torvask-threads-XXXXXX)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=0

passed=0 failed=0
# check NAME DESIGN_FOLDER ARGS...
check() {
  local name=$1 design=$2
  shift 2
  local n first=
  for n in 1 2 8 default; do
    local w=$work/$name/$n
    mkdir -p "$w"
    cp -r "$design"/. "$w"
    local t=("--threads=$n")
    [ $n = default ] && t=()
    (cd "$w" && "$torvask" "${t[@]}" "$@" >.stdout 2>.stderr </dev/null)
    echo $? >"$w/.rc"
    if [ -z "$first" ]; then
      first=$w
      continue
    fi
    if ! diff -r "$first" "$w" >"$work/$name.diff" 2>&1; then
      echo "FAIL $name: --threads=$n differs from --threads=1"
      head -20 "$work/$name.diff"
      failed=$((failed + 1))
      return
    fi
  done
  passed=$((passed + 1))
}

check example "$examples" top out --dot=h.dot --verilog=top.v
check example_h "$examples" -h top out
if [ -d "$examples/trouble" ]; then
  check trouble "$examples/trouble" top out --dot=h.dot
  check trouble_f "$examples/trouble" -f top
fi
seed=1
for shape in flat wide deep; do
  for trouble in 0 1; do
    d=$work/design-$shape-$trouble
    mkdir -p "$d"
    knobs=()
    [ $trouble = 1 ] && knobs=(trouble=1)
    "$gen" "$shape" 20000 "$seed" "$d" "${knobs[@]}" >/dev/null
    rm -f "$d/files.txt"
    seed=$((seed + 1))
    check "$shape-$trouble" "$d" top out
    check "$shape-$trouble-hq" "$d" -hq top out --dot=h.dot --verilog=top.v
    check "$shape-$trouble-f" "$d" -f -a top
  done
done
echo "$passed passed, $failed failed"
[ $failed = 0 ]
