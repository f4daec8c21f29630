#!/usr/bin/env bash
# The DIAGNOSTICS section of the manual page is what gen_diagnostics writes from
# the message catalogue now, and the command that rewrites it changes that
# section alone.
# Usage: diagnostics_test.sh GEN_DIAGNOSTICS messages.def docs/torvask.1 BUILD_DIR
set -u
gen=${1:?gen_diagnostics binary}
def=${2:?messages.def}
manual=${3:?manual page}
build=${4:?build folder}
hint="cmake --build $build --target manual_diagnostics"
work=$(mktemp -d /tmp/torvask-diagnostics-XXXXXX)
trap 'rm -rf "$work"' EXIT

if ! "$gen" "$def" >"$work/generated" 2>"$work/faults"; then
  echo "FAIL: gen_diagnostics cannot write the section from $def:"
  cat "$work/faults"
  exit 1
fi

# The committed section: from its BEGIN marker line to its END marker line.
begin='.\" BEGIN DIAGNOSTICS (generated from src/support/messages.def)'
end='.\" END DIAGNOSTICS'
nbegin=$(grep -cxF -- "$begin" "$manual")
nend=$(grep -cxF -- "$end" "$manual")
if [ "$nbegin" != 1 ] || [ "$nend" != 1 ]; then
  echo "FAIL: $manual must hold the section once, between the lines"
  echo "      $begin"
  echo "      $end"
  echo "      (it has $nbegin and $nend of them)"
  exit 1
fi
from=$(grep -nxF -- "$begin" "$manual" | cut -d: -f1)
to=$(grep -nxF -- "$end" "$manual" | cut -d: -f1)
if [ "$to" -lt "$from" ]; then
  echo "FAIL: the END DIAGNOSTICS line of $manual stands before its BEGIN line"
  exit 1
fi
sed -n "${from},${to}p" "$manual" >"$work/committed"
if ! diff -u "$work/committed" "$work/generated" >"$work/diff"; then
  echo "FAIL: the DIAGNOSTICS section of $manual is not what src/support/messages.def gives"
  echo "      (- the manual, + the catalogue):"
  head -200 "$work/diff"
  echo "Rewrite it with: $hint"
  exit 1
fi

# The rewrite puts back a section that was changed or lost its entries, and
# leaves the lines around it as they are.
cp "$manual" "$work/manual.1"
sed -i -e "${from},${to}{/^\.RE$/d;s/^Shown on the console\./Shown nowhere./}" "$work/manual.1"
if cmp -s "$manual" "$work/manual.1"; then
  echo "FAIL: the test could not change the section of its copy of the manual"
  exit 1
fi
if ! "$gen" "$def" --update "$work/manual.1" >"$work/out" 2>&1; then
  echo "FAIL: gen_diagnostics --update fails on a copy of the manual:"
  cat "$work/out"
  exit 1
fi
if ! cmp -s "$manual" "$work/manual.1"; then
  echo "FAIL: gen_diagnostics --update does not give back the manual it should:"
  diff -u "$manual" "$work/manual.1" | head -40
  exit 1
fi
# Without its markers the manual is left alone, and the rewrite says why.
grep -vxF -- "$end" "$manual" >"$work/nomarker.1"
if "$gen" "$def" --update "$work/nomarker.1" >"$work/out" 2>&1 || ! grep -q 'END DIAGNOSTICS' "$work/out"; then
  echo "FAIL: gen_diagnostics --update does not refuse a manual without its END marker:"
  cat "$work/out"
  exit 1
fi
if ! grep -vxF -- "$end" "$manual" | cmp -s - "$work/nomarker.1"; then
  echo "FAIL: gen_diagnostics --update changed a manual it refused"
  exit 1
fi
echo "manual_diagnostics: the manual's DIAGNOSTICS section is the catalogue's"
