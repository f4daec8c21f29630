#!/usr/bin/env bash
# Runs two builds of the program on the same generated designs and compares
# every byte they leave behind:
#
#   bench/difftest.sh OLD_BIN NEW_BIN [COUNT] [SEED]    (defaults 200 designs, seed 1)
#
# Designs of all three shapes (bench/gen_shapes.cpp) from 1k to 30k symbols,
# about a third with trouble (a missing sub-netlist, binding conflicts,
# duplicate names), each run with random options (-a -h -q -x -p -d -o -f,
# also grouped). Each build runs in its own copy of the design; standard
# output, standard error, the exit code and every file in the folder after the
# run (merged netlist, report) must be equal once the creation time is masked.
# Prints "N designs, M differences" and the first differing command with a diff
# excerpt; exits 1 on any difference. DIFF_JOBS (default 8) runs designs in
# parallel, DIFF_KEEP=1 keeps the work folder, DIFF_TIMEOUT (default 300 s)
# stops a run that hangs (its exit code 124 then differs). DIFF_NEW_ARGS holds
# words put before the new build's arguments (DIFF_NEW_ARGS=--threads=2: the
# same runs on two threads), which no file or stream may show.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

mask() {
  sed -E -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<TIME>/g' \
    -e 's/(MRG|RPT)[0-9A-Za-z]{5}/\1xxxxx/g' "$1"
}

# One design: case WORK INDEX (called through xargs)
one_case() {
  local work=$1 i=$2
  local dir=$work/case-$i
  rm -rf "$dir"
  mkdir -p "$dir/design"
  # the choices come from bash's generator, seeded by the seed and the index
  RANDOM=$((DIFF_SEED * 100003 + i))
  local shapes=(flat wide deep)
  local shape=${shapes[$((i % 3))]}
  local size=$((1000 + $((RANDOM % 29001))))
  local knobs=()
  [ "$((RANDOM % 3))" = 0 ] && knobs+=(trouble=1)
  case $shape in
    wide) knobs+=("cell=$((100 + $((RANDOM % 901))))") ;;
    deep) knobs+=("levels=$((3 + $((RANDOM % 3))))") ;;
  esac
  "$DIFF_GEN" "$shape" "$size" "$((DIFF_SEED * 100000 + i))" "$dir/design" "${knobs[@]}" >/dev/null
  rm -f "$dir/design/files.txt"

  # options: single letters, groups, values
  local opts=() out=out f=0 lib=0
  local letters=(a h q x)
  local n
  n=$((RANDOM % 4))
  local k
  for ((k = 0; k < n; k++)); do opts+=("-${letters[$((RANDOM % 4))]}"); done
  if [ "$((RANDOM % 4))" = 0 ]; then opts+=("-${letters[$((RANDOM % 4))]}${letters[$((RANDOM % 4))]}${letters[$((RANDOM % 4))]}"); fi
  case $((RANDOM % 8)) in
    0) opts+=(-p4010PG191) ;;
    1) opts+=(-p4005PC84) ;;
    2) opts+=(-P4003) ;;
    3) opts+=(-p3020) ;;
  esac
  if [ "$shape" != flat ] && [ "$((RANDOM % 3))" = 0 ]; then
    # the cells move to a library folder found through -d
    mkdir -p "$dir/design/lib"
    for c in "$dir"/design/*.qel; do [ "$(basename "$c")" = top.qel ] || mv "$c" "$dir/design/lib/"; done
    lib=1
  fi
  [ $lib = 1 ] && { if [ "$((RANDOM % 2))" = 0 ]; then opts+=(-dlib); else opts+=(-d lib); fi; }
  [ "$((RANDOM % 4))" = 0 ] && opts+=("-orep$i")
  if [ "$((RANDOM % 6))" = 0 ]; then
    f=1
    if [ "$((RANDOM % 2))" = 0 ]; then opts+=(-f); else opts+=("-f${letters[$((RANDOM % 4))]}"); fi
  fi
  # now and then the output goes to another folder (the work file goes with it)
  if [ "$((RANDOM % 6))" = 0 ]; then
    mkdir -p "$dir/design/o"
    out=o/out
  fi
  local args=("${opts[@]}" top)
  [ $f = 1 ] || args+=("$out")
  echo "${args[*]}" >"$dir/cmd"

  local side bin extra
  for side in old new; do
    bin=$DIFF_OLD
    extra=()
    if [ $side = new ]; then
      bin=$DIFF_NEW
      read -r -a extra <<<"${DIFF_NEW_ARGS:-}"
    fi
    cp -a "$dir/design" "$dir/$side"
    set +e
    (cd "$dir/$side" && timeout "${DIFF_TIMEOUT:-300}" "$bin" "${extra[@]}" "${args[@]}" >../$side.stdout 2>../$side.stderr </dev/null)
    echo $? >"$dir/$side.rc"
    set -e
  done

  # compare the streams, the exit code and every file of the two folders
  local diffs=$dir/diff.txt
  : >"$diffs"
  for s in stdout stderr rc; do
    diff -u --label "old $s" --label "new $s" <(mask "$dir/old.$s") <(mask "$dir/new.$s") >>"$diffs" || true
  done
  diff <(cd "$dir/old" && find . | sort) <(cd "$dir/new" && find . | sort) >>"$diffs" || true
  local file
  while read -r file; do
    [ -f "$dir/new/$file" ] || continue
    cmp -s "$dir/old/$file" "$dir/new/$file" && continue
    diff -u --label "old $file" --label "new $file" <(mask "$dir/old/$file") <(mask "$dir/new/$file") >>"$diffs" || true
  done < <(cd "$dir/old" && find . -type f | sort)
  if [ -s "$diffs" ]; then
    echo "$i" >"$dir/differs"
  elif [ "${DIFF_KEEP:-0}" != 1 ]; then
    rm -rf "$dir/design" "$dir/old" "$dir/new"
  fi
}

if [ "${1:-}" = --case ]; then
  one_case "$2" "$3"
  exit 0
fi

[ $# -ge 2 ] || { echo "usage: $0 OLD_BIN NEW_BIN [COUNT] [SEED]" >&2; exit 2; }
DIFF_OLD=$(readlink -f "$1")
DIFF_NEW=$(readlink -f "$2")
count=${3:-200}
DIFF_SEED=${4:-1}
for b in "$DIFF_OLD" "$DIFF_NEW"; do [ -x "$b" ] || { echo "difftest.sh: no program at $b" >&2; exit 2; }; done

work=$(mktemp -d /tmp/torvask-diff-XXXXXX)
[ "${DIFF_KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools"
DIFF_GEN=$work/tools/gen_shapes
${CXX:-c++} -std=c++20 -O2 -o "$DIFF_GEN" "$here/gen_shapes.cpp"
export DIFF_OLD DIFF_NEW DIFF_SEED DIFF_GEN DIFF_NEW_ARGS

seq 0 $((count - 1)) | xargs -P "${DIFF_JOBS:-8}" -I{} "$0" --case "$work" {}

ndiff=$(find "$work" -maxdepth 2 -name differs | wc -l)
echo "$count designs, $ndiff differences"
[ "$ndiff" = 0 ] && exit 0
first=$(cat "$work"/case-*/differs | sort -n | head -1)
echo "first difference: design $first, command: torvask $(cat "$work/case-$first/cmd")"
head -40 "$work/case-$first/diff.txt" | cut -c1-300
[ "${DIFF_KEEP:-0}" = 1 ] && echo "work folder kept: $work"
exit 1
