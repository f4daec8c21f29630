#!/usr/bin/env bash
# The transcripts in the user guide are real: each "$ cd DIR && torvask ARGS"
# block must be exactly what the program prints when run on a copy of the
# bundled examples, a block after a line ending in "`NAME.mrg`:" must be that
# whole report, one after "`NAME.mrg` ... ends with:" its last lines, and one
# after "excerpt of `NAME`" pieces of that file, in order, the pieces split at
# lines "..." (the creation time is not compared).
# Trailing blanks are not compared (markdown editors drop them).
# Usage: guide_test.sh TORVASK SOURCE_DIR
set -u
torvask=$(readlink -f "${1:?torvask binary}")
src=$(readlink -f "${2:?source folder}")
guide=$src/docs/guide.md
work=$(mktemp -d /tmp/torvask-guide-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -a "$src/examples" "$work/examples"
mkdir "$work/blocks"

# Splits the guide into numbered blocks: blocks/N.kind holds "run DIR ARGS",
# "report NAME", "tail NAME" or "excerpt NAME"; blocks/N.txt holds the code
# block's lines.
awk -v out="$work/blocks" '
  function start(kind) { n++; print kind > (out "/" n ".kind"); close(out "/" n ".kind"); want = 1; inblock = 0 }
  want && /^    / { inblock = 1; sub(/^    /, ""); print > (out "/" n ".txt"); next }
  want && /^$/ { if (inblock) print "" > (out "/" n ".txt"); next }
  want { want = 0; close(out "/" n ".txt") }
  /^    \$ cd [^ ]+ && torvask / {
    line = $0; sub(/^    \$ cd /, "", line); dir = line; sub(/ .*/, "", dir)
    args = line; sub(/^[^ ]+ && torvask /, "", args)
    start("run " dir " " args); inblock = 1; next
  }
  match($0, /excerpt of `[^`]+`/) {
    name = substr($0, RSTART + 12, RLENGTH - 13); start("excerpt " name); next
  }
  match($0, /`[^`]+\.mrg`/) {
    name = substr($0, RSTART + 1, RLENGTH - 2)
    if ($0 ~ /`:$/) start("report " name)
    else if ($0 ~ /ends with:$/) start("tail " name)
  }
' "$guide"

# A file's lines without trailing blanks, and without blank lines at its end.
# A file with the creation time masked and without trailing blanks.
mask() {
  sed -E -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<TIME>/g' \
      -e 's/[[:space:]]*$//' "$1"
}

clean() { sed -e 's/[[:space:]]*$//' "$1" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

fail=0
runs=0
dir=
for ((i = 1; ; i++)); do
  n=$work/blocks/$i
  [ -f "$n.kind" ] || break
  read -r kind arg rest <"$n.kind"
  [ -f "$n.txt" ] || { echo "FAIL: block $i ($kind $arg) holds no lines"; fail=1; continue; }
  case $kind in
    run)
      dir=$work/$arg
      # shellcheck disable=SC2086
      (cd "$dir" && "$torvask" $rest >"$work/console" 2>&1)
      got=$work/console
      runs=$((runs + 1)) ;;
    report) got=$dir/$arg ;;
    tail) got=$work/tail; tail -n "$(clean "$n.txt" | wc -l)" "$dir/$arg" >"$got" ;;
    excerpt)
      # Each piece between "..." lines stands in the file as it is, after the one before.
      # (with a line feed on both sides, so that a piece only matches whole lines)
      rest=$'\n'$(mask "$dir/$arg")$'\n'
      nl=$'\n'
      piece=
      while IFS= read -r line || [ -n "$piece" ]; do
        if [ "$line" = "..." ] || [ -z "$line" ]; then
          if [ -n "$piece" ] && [[ $rest != *"$nl$piece"* ]]; then
            echo "FAIL: the guide's excerpt of $arg shows lines that are not in it, in this order:"
            printf '%s' "$piece" | head -10
            fail=1
            break
          fi
          [ -n "$piece" ] && rest=$nl${rest#*"$nl$piece"}
          piece=
          [ -z "$line" ] && break
        else
          piece+="$line"$'\n'
        fi
      done < <(mask "$n.txt"; echo)
      continue ;;
  esac
  if ! diff -u <(clean "$n.txt") <(clean "$got") >"$work/diff"; then
    echo "FAIL: the guide's block '$kind $arg $rest' is not what the program writes:"
    head -30 "$work/diff"
    fail=1
  fi
done
[ "$runs" -gt 0 ] || { echo "FAIL: the guide shows no run of the program"; fail=1; }
[ $fail = 0 ] && echo "guide: all $((i - 1)) blocks show what the program writes"
exit $fail
