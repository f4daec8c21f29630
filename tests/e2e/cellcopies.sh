#!/usr/bin/env bash
# A cell used by many instances is read once and copied for the others. Each
# design of the cases below is instantiated four times: once through one file
# (read once, copied three times), once through four copies of the files in
# four folders (each read on its own). Apart from the folder names, every
# byte the two runs leave must be the same: the console, the exit code, the
# merged netlist and the report, with and without hierarchy ids, and with a
# location of its own carried down into each instance.
#
#   TORVASK=build/torvask bash tests/e2e/cellcopies.sh [CASE...]
set -uo pipefail
: "${TORVASK:?set TORVASK to the binary}"
TORVASK=$(readlink -f "$TORVASK")
cases=$(cd "$(dirname "$0")/cases" && pwd)
work=$(mktemp -d /tmp/torvask-cellcopies-XXXXXX)
trap 'rm -rf "$work"' EXIT

names=(binding_through_aliases_and_power instance_locs_carried_down loc_merged_across_levels
  loc_of_decoders_and_tristate_buffers names_of_power_and_model_pins flat_model
  every_symbol_and_pin_field_written_back three_levels hierarchy_ids_with_old_hierg_records
  signal_order signal_bound_by_alias_and_by_name example warnings_in_sub_netlists
  two_instances_of_one_netlist body_records_in_order)
[ $# -gt 0 ] && names=("$@")

# top MAIN PART LOCS FOLDER... : a top-level netlist instantiating the main
# file of each folder, with a location of its own for each instance when LOCS
# is 1 (carried down into the instance's copy of the cell)
top() {
  local main=$1 part=$2 locs=$3
  shift 3
  local where=(AA AB BA BB)
  echo "ZEBNET, 4"
  echo "PART, $part"
  local i=1
  for d in "$@"; do
    local loc=
    [ "$locs" = 1 ] && loc=", LOC=${where[$((i - 1))]}"
    printf 'SYM, U%d, CELL, FILE=%s/%s%s\nEND\n' "$i" "$d" "$main" "$loc"
    i=$((i + 1))
  done
  echo "EOF"
}

mask() {
  sed -E -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<TIME>/g' \
    -e 's#\bc[1-4]/#c/#g' "$1"
}

passed=0 failed=0
for name in "${names[@]}"; do
  in=$cases/$name/input
  # The case's main file: the first name of its command that is no option.
  main=
  for a in $(cat "$cases/$name/cmd"); do
    case $a in -* | --*) ;; *) main=$a; break ;; esac
  done
  [ -f "$in/$main" ] || main=$main.qel
  [ -f "$in/$main" ] || { echo "FAIL $name: no main file"; failed=$((failed + 1)); continue; }
  part=$(grep -m1 -E '^PART, *' "$in/$main" | sed -E 's/^PART, *//; s/[ ,].*//')
  [ -n "$part" ] || part=4005
  for opts in "" "-h" "-q" "--message-format=gnu"; do
    w=$work/$name-$(echo "x$opts" | tr -c "a-z0-9\n" _)
    mkdir -p "$w/one" "$w/four"
    cp -r "$in" "$w/one/c"
    locs=0
    [ -n "$opts" ] && locs=1
    top "$main" "$part" $locs c c c c >"$w/one/top4.qel"
    for i in 1 2 3 4; do cp -r "$in" "$w/four/c$i"; done
    top "$main" "$part" $locs c1 c2 c3 c4 >"$w/four/top4.qel"
    ok=1
    for d in one four; do
      (cd "$w/$d" && "$TORVASK" $opts top4 out >stdout 2>stderr </dev/null)
      echo $? >"$w/$d/rc"
      for f in stdout stderr rc out.qel out.mrg; do
        if [ -f "$w/$d/$f" ]; then mask "$w/$d/$f" >"$w/$d/$f.masked"; else echo "(none)" >"$w/$d/$f.masked"; fi
      done
    done
    for f in stdout stderr rc out.qel out.mrg; do
      if ! cmp -s "$w/one/$f.masked" "$w/four/$f.masked"; then
        echo "FAIL $name ${opts:-(no options)}: $f differs"
        diff "$w/four/$f.masked" "$w/one/$f.masked" | head -8
        ok=0
      fi
    done
    if [ $ok = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
done
echo "$passed passed, $failed failed"
[ $failed = 0 ]
