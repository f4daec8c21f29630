#!/usr/bin/env bash
# Times whole runs on chain hierarchies (bench/gen_chain.sh) of the given depths:
#   bench/run_chain.sh BUILD_DIR [DEPTH ...]      (default: 10000 100000 200000)
set -euo pipefail
build=$(readlink -f "${1:-build}")
shift || true
depths=("$@")
[ ${#depths[@]} -gt 0 ] || depths=(10000 100000 200000)
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d /tmp/torvask-chain-XXXXXX)
trap 'rm -rf "$work"' EXIT
for n in "${depths[@]}"; do
  rm -rf "$work/chain"
  bash "$here/gen_chain.sh" "$n" "$work/chain"
  echo "chain of $n levels, $(($(du -sb "$work/chain" | cut -f1) / 1000)) KB of input"
  (cd "$work/chain" && /usr/bin/time -f "  %e s, %M KB max resident" "$build/torvask" top out >/dev/null)
  (cd "$work/chain" && /usr/bin/time -f "  -h: %e s, %M KB max resident" "$build/torvask" -h top out >/dev/null)
done
