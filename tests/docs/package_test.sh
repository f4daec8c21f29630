#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds:
# the program, the manual page and the completion under /usr, the package's
# version equal to the one the program prints, and its dependencies.
# Skipped (exit 77) where dpkg-deb is not installed.
# Usage: package_test.sh BUILD_DIR
set -u
build=$(readlink -f "${1:?build folder}")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }
work=$(mktemp -d /tmp/torvask-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
say() { echo "FAIL: $*"; fail=1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; say "cpack failed"; exit 1; }
debs=("$work"/pkg/torvask_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log"; say "no torvask_*.deb was made"; exit 1; }
deb=${debs[0]}

dpkg-deb --contents "$deb" | awk '{print $NF}' >"$work/contents"
for f in ./usr/bin/torvask ./usr/share/man/man1/torvask.1 \
         ./usr/share/bash-completion/completions/torvask ./usr/share/doc/torvask/guide.md; do
  grep -qx -- "$f" "$work/contents" || say "the package lacks $f"
done
dpkg-deb --contents "$deb" | awk '$NF == "./usr/bin/torvask" {print $1}' | grep -q '^-rwxr-xr-x$' ||
  say "usr/bin/torvask is not executable in the package"

# The package's version is the program's own.
banner=$("$build/torvask" 2>&1 | head -1)
version=$(dpkg-deb -f "$deb" Version)
[ "$banner" = "TORVASK Ver. $version" ] || say "package version $version, program banner '$banner'"
[ "$(dpkg-deb -f "$deb" Package)" = torvask ] || say "the package is not named torvask"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || say "the package names no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || say "the package has no description"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ $depends == *"$lib"* ]] || say "the package does not depend on $lib (Depends: $depends)"
done

[ $fail = 0 ] && echo "package: $(basename "$deb") holds the program, manual and completion"
exit $fail
