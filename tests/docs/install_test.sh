#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that every file lands
# where it belongs, that the installed program runs, and that it merges the
# bundled example without a single message.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(readlink -f "${1:?build folder}")
src=$(readlink -f "${2:?source folder}")
work=$(mktemp -d /tmp/torvask-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail=0
say() { echo "FAIL: $*"; fail=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; say "cmake --install failed"; exit 1; }

[ -x "$prefix/bin/torvask" ] || say "bin/torvask is missing or not executable"
# installed file => the source it must be a copy of; a .gz file must be the
# source compressed with gzip -9n: no file name and no time in its header
# (flags and time bytes 0), maximum compression (extra flags 2), so that two
# builds of the same source give the same bytes.
while read -r installed source; do
  if [ ! -f "$prefix/$installed" ]; then
    say "$installed is not installed"
  elif [[ $installed != *.gz ]]; then
    cmp -s "$prefix/$installed" "$src/$source" || say "$installed differs from $source"
  elif ! gzip -dc "$prefix/$installed" | cmp -s - "$src/$source"; then
    say "$installed does not decompress to $source"
  else
    header=$(od -An -tu1 -j3 -N6 "$prefix/$installed" | tr -s ' ' | sed 's/^ //; s/ $//')
    [ "$header" = "0 0 0 0 0 2" ] || say "$installed has the gzip header '$header', not that of gzip -9n"
  fi
done <<'FILES'
share/man/man1/torvask.1.gz docs/torvask.1
share/bash-completion/completions/torvask contrib/torvask.bash
share/fish/vendor_completions.d/torvask.fish contrib/torvask.fish
share/zsh/vendor-completions/_torvask contrib/_torvask
share/doc/torvask/guide.md docs/guide.md
share/doc/torvask/README.md README.md
share/doc/torvask/summary.schema.json docs/summary.schema.json
share/doc/torvask/copyright packaging/copyright
share/doc/torvask/changelog.gz packaging/changelog
FILES
[ ! -e "$prefix/share/man/man1/torvask.1" ] || say "the manual page is also installed uncompressed"

# The installed program merges the bundled example cleanly: the banner, the
# files read and the line naming the output, nothing else.
cp -a "$src/examples" "$work/examples"
(cd "$work/examples" && "$prefix/bin/torvask" top out >"$work/out.txt" 2>&1)
rc=$?
[ $rc = 0 ] || say "the example ends with exit code $rc"
if grep -E 'ERROR|Warning|WARNING|UIERR' "$work/out.txt"; then say "the example prints messages"; fi
grep -q '^Netlist written to file out.qel$' "$work/out.txt" || say "the example writes no netlist"
[ -s "$work/examples/out.qel" ] && [ -s "$work/examples/out.mrg" ] || say "the example's netlist or report is missing"
grep -q '^   0 unresolved symbols$' "$work/examples/out.mrg" || say "the example's report lists unresolved symbols"

[ $fail = 0 ] && echo "install: every file in place, the example merges cleanly"
exit $fail
