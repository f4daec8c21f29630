#!/usr/bin/env bash
# Generated designs of every shape are what the benchmark and the differential
# test rely on: the same seed gives the same bytes, another seed other bytes;
# a clean design merges with exit 0, no message and every generated primitive
# in the merged netlist; the trouble knob really draws its messages; and two
# runs on one design leave the same bytes.
#   generated_shapes.sh TORVASK GEN_SHAPES
set -u
torvask=$(readlink -f "${1:?torvask}")
gen=$(readlink -f "${2:?gen_shapes}")
work=$(mktemp -d /tmp/torvask-shapes-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL $*"; fail=1; }
mask() { sed -E 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<TIME>/g' "$1"; }

# shape size knobs
cases=(
  "flat 600"
  "wide 900 cell=150"
  "deep 900 levels=3"
)
for c in "${cases[@]}"; do
  read -r shape size knobs <<<"$c"
  for variant in a b other trouble; do
    seed=7
    extra=()
    [ $variant = other ] && seed=8
    [ $variant = trouble ] && extra=(trouble=1)
    mkdir -p "$work/$shape/$variant"
    # shellcheck disable=SC2086
    "$gen" "$shape" "$size" "$seed" "$work/$shape/$variant" $knobs "${extra[@]}" >"$work/$shape/$variant.count" ||
      bad "$shape: generator failed"
  done
  d=$work/$shape
  diff -r "$d/a" "$d/b" >/dev/null || bad "$shape: one seed gave two designs"
  cmp -s "$d/a/top.qel" "$d/other/top.qel" && bad "$shape: another seed gave the same design"

  for run in 1 2; do
    rm -rf "$d/run$run"
    cp -a "$d/a" "$d/run$run"
    (cd "$d/run$run" && "$torvask" top out >stdout 2>stderr)
    rc=$?
    [ $rc = 0 ] || bad "$shape: exit code $rc"
    [ -s "$d/run$run/stderr" ] && bad "$shape: standard error not empty"
    if grep -Eiq 'error|warning' "$d/run$run/stdout"; then
      bad "$shape: messages on a clean design"
      grep -Ei 'error|warning' "$d/run$run/stdout" | head -5
    fi
  done
  for f in stdout out.qel out.mrg; do
    cmp -s <(mask "$d/run1/$f") <(mask "$d/run2/$f") || bad "$shape: two runs wrote different $f"
  done
  n=$(cat "$d/a.count")
  grep -Eq "^ +$n primitive symbols$" "$d/run1/out.mrg" || bad "$shape: the report does not count $n primitives"
  [ "$(grep -c '^SYM, ' "$d/run1/out.qel")" -ge "$n" ] || bad "$shape: fewer symbols written than generated"

  (cd "$d/trouble" && "$torvask" top out >stdout 2>stderr)
  for m in "ERROR 220: Can't open file 'nosuchcell" "Extra LOC parameter 'P4'"; do
    grep -Fq "$m" "$d/trouble/stdout" || bad "$shape: trouble without \"$m\""
  done
  if [ "$shape" != flat ]; then
    for m in "have conflicting critical/noncritical parameters." "Warning 290: Conflicting locations"; do
      grep -Fq "$m" "$d/trouble/stdout" || bad "$shape: trouble without \"$m\""
    done
  fi
done
[ $fail = 0 ] && echo "generated shapes: all checks passed"
exit $fail
