#!/usr/bin/env bash
# Times whole runs on generated designs: bench/run_bench.sh BUILD_DIR [N_FLAT] [N_HIER]
set -euo pipefail
build=${1:-build}
nflat=${2:-200000}
nhier=${3:-10000}
work=$(mktemp -d /tmp/torvask-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_design" flat "$nflat" "$work"
"$build/bench/gen_design" hier "$nhier" "$work"
cd "$work"
size=$(stat -c %s flat.qel)
echo "flat: $nflat flip-flop/gate pairs, $((size / 1000000)) MB"
/usr/bin/time -f "  %e s, %M KB max resident" "$OLDPWD/$build/torvask" flat out.qel >/dev/null
echo "hier: $nhier instances of a 22-symbol cell"
/usr/bin/time -f "  %e s, %M KB max resident" "$OLDPWD/$build/torvask" top outh.qel >/dev/null
