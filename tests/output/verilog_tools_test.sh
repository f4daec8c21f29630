#!/usr/bin/env bash
# The Verilog side file is read by the real tools: for the bundled example and
# for generated designs of every shape (one with the trouble knob: a missing
# netlist, names given twice), Yosys reads the file, finds every module the top
# one uses (hierarchy -check) and counts as many cells as the merged netlist
# has SYM records outside MODEL groups; Icarus Verilog compiles it as
# Verilog-2005. Exits 77 (skipped) where either tool is missing.
#   verilog_tools_test.sh TORVASK GEN_SHAPES SOURCE_DIR
set -u
torvask=$(readlink -f "${1:?torvask}")
gen=$(readlink -f "${2:?gen_shapes}")
src=$(readlink -f "${3:?source folder}")
for tool in yosys iverilog; do
  command -v $tool >/dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/torvask-verilog-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

# The symbols of a merged netlist: its SYM records, those of MODEL groups aside.
symbols() { awk '/^MODEL$/ { m = 1 } /^ENDMOD$/ { m = 0 } !m && /^SYM, / { n++ } END { print n + 0 }' "$1"; }

# Merges DIR/top.qel with --verilog and checks the file with both tools.
check() {
  local name=$1 dir=$2
  (cd "$dir" && "$torvask" top out --verilog=top.v >console 2>&1) ||
    { bad "$name: the merge failed"; tail -5 "$dir/console"; return; }
  [ -s "$dir/top.v" ] || { bad "$name: no Verilog file"; return; }
  local want got
  want=$(symbols "$dir/out.qel")
  [ "$want" -gt 0 ] || { bad "$name: the merged netlist has no symbol"; return; }
  if ! (cd "$dir" && yosys -q -p 'read_verilog top.v; hierarchy -check -top top; tee -q -o stat.txt stat' \
    >yosys.log 2>&1); then
    bad "$name: Yosys refuses the file"
    tail -5 "$dir/yosys.log"
    return
  fi
  got=$(sed -n 's/^ *Number of cells: *\([0-9][0-9]*\)$/\1/p' "$dir/stat.txt" | head -1)
  [ "$got" = "$want" ] || bad "$name: Yosys counts ${got:-no} cells, the netlist has $want symbols"
  if ! iverilog -g2005 -o /dev/null "$dir/top.v" >"$dir/iverilog.log" 2>&1; then
    bad "$name: Icarus Verilog refuses the file"
    head -5 "$dir/iverilog.log"
  fi
  echo "$name: $want cells"
}

mkdir "$work/example"
cp -a "$src/examples/." "$work/example/"
rm -f "$work/example/out.qel" "$work/example/out.mrg"
check example "$work/example"

# shape size knobs
for c in "flat 2000" "wide 2000 cell=200" "deep 2000 levels=3" "flat 2000 trouble=1"; do
  read -r shape size knobs <<<"$c"
  dir=$work/$shape${knobs:+-${knobs//=/}}
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  "$gen" "$shape" "$size" 11 "$dir" $knobs >/dev/null || { bad "$c: the generator failed"; continue; }
  check "$c" "$dir"
done
[ $fail = 0 ] && echo "verilog tools: all designs pass"
exit $fail
