#!/usr/bin/env bash
# The Verilog side file is read by the real tools: for the bundled example and
# for generated designs of every shape (one with the trouble knob: a missing
# netlist, names given twice), Yosys reads the file, finds every module the top
# one uses (hierarchy -check) and counts as many cells as the merged netlist
# has SYM records outside MODEL groups; Icarus Verilog compiles it as
# Verilog-2005. Where no name is given twice, the instances connect exactly
# the pins of the merged netlist to the signals it names. Exits 77 (skipped)
# after those name checks where either tool is missing.
#   verilog_tools_test.sh TORVASK GEN_SHAPES SOURCE_DIR
set -u
torvask=$(readlink -f "${1:?torvask}")
gen=$(readlink -f "${2:?gen_shapes}")
src=$(readlink -f "${3:?source folder}")
tools=1
for tool in yosys iverilog; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; tools=0; }
done
work=$(mktemp -d /tmp/torvask-verilog-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }

# The symbols of a merged netlist: its SYM records, those of MODEL groups aside.
symbols() { awk '/^MODEL$/ { m = 1 } /^ENDMOD$/ { m = 0 } !m && /^SYM, / { n++ } END { print n + 0 }' "$1"; }

# Every pin of every symbol of a merged netlist, one a line: "instance type
# pin signal", sorted.
netpins() {
  awk -F', ' '/^MODEL$/ { m = 1 } /^ENDMOD$/ { m = 0 } m { next }
    /^SYM, / { inst = $2; type = $3 } /^PIN, / && inst != "" { print inst, type, $2, $4 }
    /^END$/ { inst = "" }' "$1" | sort
}

# The same from the instances of a Verilog file's last module, its escaped
# names read back ("\U1/A " is U1/A).
vlogpins() {
  awk '
    function ident(   out) {
      if (substr(line, 1, 1) == "\\") {
        out = substr(line, 2, index(line, " ") - 2); line = substr(line, index(line, " ") + 1)
      } else {
        match(line, /^[A-Za-z0-9_$]+/); out = substr(line, 1, RLENGTH); line = substr(line, RLENGTH + 1)
      }
      sub(/^ +/, "", line)
      return out
    }
    /^module / { body = 1; next }
    /^endmodule/ { body = 0 }
    !body || /^  (input|output|inout|wire) / || /^  \(\*/ { next }
    {
      line = substr($0, 3); type = ident(); inst = ident(); line = substr(line, 2)
      while (substr(line, 1, 1) == ".") {
        line = substr(line, 2); pin = ident(); line = substr(line, 2); sig = ident()
        print inst, type, pin, sig
        line = substr(line, 2); sub(/^, /, "", line)
      }
    }' "$1" | sort
}

# Merges DIR/top.qel with --verilog; the instances connect the pins of the
# merged netlist under the names it shows (where no instance name is given
# twice), and both tools accept the file.
check() {
  local name=$1 dir=$2 samenames=$3
  (cd "$dir" && "$torvask" top out --verilog=top.v >console 2>&1) ||
    { bad "$name: the merge failed"; tail -5 "$dir/console"; return; }
  [ -s "$dir/top.v" ] || { bad "$name: no Verilog file"; return; }
  local want got
  want=$(symbols "$dir/out.qel")
  [ "$want" -gt 0 ] || { bad "$name: the merged netlist has no symbol"; return; }
  if [ "$samenames" = 1 ]; then
    netpins "$dir/out.qel" >"$dir/net.pins"
    vlogpins "$dir/top.v" >"$dir/v.pins"
    [ -s "$dir/net.pins" ] || bad "$name: no pin found in the merged netlist"
    diff "$dir/net.pins" "$dir/v.pins" >"$dir/pins.diff" ||
      { bad "$name: the instances connect other pins than the netlist"; head -5 "$dir/pins.diff"; }
  fi
  [ "$tools" = 1 ] || return
  if ! (cd "$dir" && yosys -q -p 'read_verilog top.v; hierarchy -check -top top; tee -q -o stat.txt stat' \
    >yosys.log 2>&1); then
    bad "$name: Yosys refuses the file"
    tail -5 "$dir/yosys.log"
    return
  fi
  # (Older Yosys writes "Number of cells: N", newer "N cells".)
  got=$(sed -n -E 's/^ *(Number of cells: *([0-9]+)|([0-9]+) +cells)$/\2\3/p' "$dir/stat.txt" | head -1)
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
check example "$work/example" 1

# shape size knobs
for c in "flat 2000" "wide 2000 cell=200" "deep 2000 levels=3" "flat 2000 trouble=1"; do
  read -r shape size knobs <<<"$c"
  dir=$work/$shape${knobs:+-${knobs//=/}}
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  "$gen" "$shape" "$size" 11 "$dir" $knobs >/dev/null || { bad "$c: the generator failed"; continue; }
  samenames=1
  [[ $knobs == *trouble* ]] && samenames=0
  check "$c" "$dir" $samenames
done
[ $fail = 0 ] || exit 1
[ $tools = 1 ] || { echo "skip: the names match, the tools were not run"; exit 77; }
echo "verilog tools: all designs pass"
