#!/usr/bin/env bash
# Builds the Debian package from the build folder and has lintian check it
# against Debian policy, pedantic tags included. Fails on any error and on any
# warning that is not allowed below; prints the info and pedantic notes.
# Skipped (exit 77) where lintian is not installed.
# Usage: lintian_test.sh BUILD_DIR
set -u
build=$(readlink -f "${1:?build folder}")
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
work=$(mktemp -d /tmp/torvask-lintian-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Warnings that no setting of the project can remove, one tag a line, each
# with the reason. None at present.
allowed=(
)

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
debs=("$work"/pkg/torvask_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log"; echo "FAIL: no torvask_*.deb was made"; exit 1; }

# Lintian prints one line a finding, 'X: package: tag details'. It exits 0
# with --fail-on none unless it could not check the package at all.
lintian --fail-on none --pedantic --display-info --tag-display-limit 0 "${debs[0]}" \
  >"$work/lintian.out" 2>"$work/lintian.err" ||
  { cat "$work/lintian.out" "$work/lintian.err"; echo "FAIL: lintian could not check the package"; exit 1; }
cat "$work/lintian.out"

fail=0
while read -r level _ tag _; do
  case $level in
    E:) echo "FAIL: lintian error $tag"; fail=1 ;;
    W:) if [[ " ${allowed[*]} " != *" $tag "* ]]; then echo "FAIL: lintian warning $tag"; fail=1; fi ;;
  esac
done <"$work/lintian.out"

[ $fail = 0 ] && echo "lintian: $(basename "${debs[0]}") has no error and no warning"
exit $fail
