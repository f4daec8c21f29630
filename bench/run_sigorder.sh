#!/usr/bin/env bash
# Times whole runs on netlists whose signal names stress the signal order, and
# on one design of about a million ordinary signals:
#   bench/run_sigorder.sh BUILD_DIR [BASELINE_TORVASK]
# SHAPES="shape count length; ..." replaces the list of name sets (shapes as
# bench/gen_signames.sh takes them); FLAT=0 leaves out the ordinary design.
# With a baseline binary, both run side by side on each netlist (so that the
# load of the machine hits them alike), the ratio new/baseline is printed and
# the two merged netlists must be equal apart from the PROG line.
set -euo pipefail
build=$(readlink -f "${1:-build}")
base=${2:+$(readlink -f "$2")}
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d /tmp/torvask-sigorder-XXXXXX)
trap 'rm -rf "$work"' EXIT

run() {  # run DIR NETLIST LABEL
  local dir=$1 name=$2 label=$3
  cd "$dir"
  if [ -z "$base" ]; then
    /usr/bin/time -f "%e %M" -o t.new "$build/torvask" "$name" new.qel >/dev/null
    awk -v l="$label" '{printf "%-44s %7.2f s %9d KB\n", l, $1, $2}' t.new
  else
    /usr/bin/time -f "%e %M" -o t.old "$base" "$name" old.qel >/dev/null &
    /usr/bin/time -f "%e %M" -o t.new "$build/torvask" "$name" new.qel >/dev/null &
    wait
    cmp -s <(sed 2d old.qel) <(sed 2d new.qel) || echo "$label: the merged netlists differ"
    paste t.old t.new | awk -v l="$label" \
      '{printf "%-44s base %7.2f s %9d KB   new %7.2f s %9d KB   ratio %.2f\n", l, $1, $2, $3, $4, $3 / $1}'
  fi
  cd - >/dev/null
}

shapes=${SHAPES:-digits 5000 1000; zeros 5000 1000; prefix 5000 2000; mixed 5000 2000; zerocomb 4000 2000; mixed 300000 16}
IFS=';' read -ra sets <<<"$shapes"
for one in "${sets[@]}"; do
  set -- $one
  mkdir -p "$work/$1-$2"
  bash "$here/gen_signames.sh" "$1" "$2" "$3" "$work/$1-$2"
  run "$work/$1-$2" sigs "$1: $2 names of $3 characters"
done
if [ "${FLAT:-1}" != 0 ]; then
  mkdir -p "$work/flat"
  "$build/bench/gen_design" flat 500000 "$work/flat"
  run "$work/flat" flat "flat: about 1M ordinary signals"
fi
