#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds:
# the program, the compressed manual page and the completion under /usr, every
# file owned by root, the package's version equal to the one the program prints
# and to its changelog's latest entry, its dependencies, and a copyright file
# that states the licence of LICENSE word for word.
# Skipped (exit 77) where dpkg-deb is not installed.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(readlink -f "${1:?build folder}")
src=$(readlink -f "${2:?source folder}")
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
for f in ./usr/bin/torvask ./usr/share/man/man1/torvask.1.gz \
         ./usr/share/bash-completion/completions/torvask ./usr/share/doc/torvask/guide.md \
         ./usr/share/fish/vendor_completions.d/torvask.fish ./usr/share/zsh/vendor-completions/_torvask \
         ./usr/share/doc/torvask/copyright ./usr/share/doc/torvask/changelog.gz; do
  grep -qx -- "$f" "$work/contents" || say "the package lacks $f"
done
! grep -qx -- ./usr/share/man/man1/torvask.1 "$work/contents" || say "the manual page is not compressed"
dpkg-deb --contents "$deb" | awk '$NF == "./usr/bin/torvask" {print $1}' | grep -q '^-rwxr-xr-x$' ||
  say "usr/bin/torvask is not executable in the package"
dpkg-deb --contents "$deb" | awk '$2 != "root/root" {print}' >"$work/not-root"
[ ! -s "$work/not-root" ] || { cat "$work/not-root"; say "files of the package not owned by root"; }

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
[ "$(dpkg-deb -f "$deb" Recommends)" = bash-completion ] ||
  say "the package does not recommend bash-completion (Recommends: $(dpkg-deb -f "$deb" Recommends))"

mkdir "$work/root"
dpkg-deb --extract "$deb" "$work/root"
doc=$work/root/usr/share/doc/torvask
# The latest changelog entry is the package's version.
top=$(gzip -dc "$doc/changelog.gz" | head -1)
[[ $top == "torvask ($version) "* ]] || say "the changelog's latest entry is '$top', the package is $version"
# The copyright file's holder and years, and its licence text (the lines of its
# License paragraph, one space of indent removed, '.' for an empty line), are
# those of LICENSE.
copyright=$(sed -n 's/^Copyright: //p' "$doc/copyright")
grep -qx "Copyright (c) $copyright" "$src/LICENSE" ||
  say "the copyright file names '$copyright', LICENSE says '$(grep '^Copyright' "$src/LICENSE")'"
grep -qx 'License: Expat' "$doc/copyright" || say "the copyright file does not give the Expat licence"
sed -n '/^License: Expat$/,/^$/{/^ /p}' "$doc/copyright" | sed 's/^ //; s/^\.$//' >"$work/licence"
sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | diff - "$work/licence" >"$work/licence.diff" ||
  { cat "$work/licence.diff"; say "the licence text of the copyright file differs from LICENSE"; }

[ $fail = 0 ] && echo "package: $(basename "$deb") holds the program, manual, completion, copyright and changelog"
exit $fail
