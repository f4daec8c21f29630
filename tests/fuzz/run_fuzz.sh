#!/usr/bin/env bash
# Runs the fuzz targets of a build folder configured with -DTORVASK_FUZZ=ON:
#   run_fuzz.sh BUILD_DIR SECONDS [target...]
# Targets: reader loc sigorder run (all by default). They run side by side,
# JOBS at a time (default 4), each for SECONDS, each input with a time limit
# (TIMEOUT, default 10 s: a slower input is a hang and a finding) and a memory
# limit (RSS_MB, default 2048). The corpus of each target grows in
# BUILD_DIR/fuzz/corpus/<target>; it starts from tests/fuzz/corpus/<target>
# and from seeds made out of the end-to-end fixtures. The findings of the last
# run are in BUILD_DIR/fuzz/findings/<target>/, its log in BUILD_DIR/fuzz/<target>.log.
# Prints the inputs each target executed; exits non-zero on any finding.
set -uo pipefail
build=$(cd "${1:?usage: run_fuzz.sh BUILD_DIR SECONDS [target...]}" && pwd)
seconds=${2:?usage: run_fuzz.sh BUILD_DIR SECONDS [target...]}
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader loc sigorder run)
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-4}
timeout=${TIMEOUT:-10}
rss=${RSS_MB:-2048}
work="$build/fuzz"
# The fuzzers' own sanitizer settings, whatever the caller's tests use: leaks
# are findings (a reset must give back what a run held).
export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${FUZZ_UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

declare -A maxlen=([reader]=16384 [loc]=2048 [sigorder]=4096 [run]=8192)
declare -A dict=([reader]=qel.dict [loc]=loc.dict [run]=qel.dict)

# The whole-run target makes its files below this folder (tmpfs when there is
# one); a target stopped by a finding leaves its files there, so it goes at the end.
tmp=$(mktemp -d /dev/shm/torvask-fuzz-run-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TORVASK_FUZZ_TMP=$tmp

rm -rf "$work/seeds"
mkdir -p "$work/seeds"
bash "$here/seeds.sh" "$work/seeds" || { echo "run_fuzz: making the seeds failed"; exit 2; }

run_one() {
  local t=$1 bin="$build/tests/fuzz/fuzz_$1"
  local findings="$work/findings/$t"
  rm -rf "$findings"
  mkdir -p "$work/corpus/$t" "$findings"
  local args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss"
              -max_len="${maxlen[$t]}" -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "${dict[$t]:-}" ] && args+=(-dict="$here/${dict[$t]}")
  local dirs=("$work/corpus/$t" "$work/seeds/$t")
  [ -d "$here/corpus/$t" ] && dirs+=("$here/corpus/$t")
  "$bin" "${args[@]}" "${dirs[@]}" >"$work/$t.log" 2>&1
  echo $? >"$work/$t.rc"
}

status=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/tests/fuzz/fuzz_$t" ]; then
    echo "run_fuzz: no target fuzz_$t in $build (configure with -DTORVASK_FUZZ=ON)"
    exit 2
  fi
  rm -f "$work/$t.rc"
done

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

for t in "${targets[@]}"; do
  rc=$(cat "$work/$t.rc" 2>/dev/null || echo 99)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  found=$(find "$work/findings/$t" -type f | wc -l)
  printf '%-9s %10s inputs in %s s, exit %s, %s finding(s)\n' "$t" "${execs:-?}" "$seconds" "$rc" "$found"
  if [ "$rc" != 0 ] || [ "$found" -gt 0 ]; then
    status=1
    find "$work/findings/$t" -type f | sed 's/^/    /'
    grep -m1 -E 'ERROR|runtime error|SUMMARY' "$work/$t.log" | sed 's/^/    /'
  fi
done
exit $status
