#!/usr/bin/env bash
# Builds the program of one git revision, without tests and benchmarks:
#   bench/build_rev.sh REV DIR     (e.g. bench/build_rev.sh perf-base /tmp/base)
# The sources of REV go to DIR/src, the build to DIR/build; the last line
# printed is the path of the program. BUILD_TYPE (default RelWithDebInfo) and
# JOBS (default 8) change the build.
set -euo pipefail
rev=${1:?revision}
dir=${2:?folder}
repo=$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}")
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
if [ "$(cat "$dir/commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$dir/src" "$dir/build"
  mkdir -p "$dir/src"
  git -C "$repo" archive "$commit" | tar -x -C "$dir/src"
  echo "$commit" >"$dir/commit"
fi
cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DTORVASK_TESTS=OFF -DTORVASK_BENCH=OFF >/dev/null
cmake --build "$dir/build" -j"${JOBS:-8}" >/dev/null
echo "$dir/build/torvask"
