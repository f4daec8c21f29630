#!/usr/bin/env bash
# Runs the real binary on every fixture design under the given folder.
#
# A case is a folder holding:
#   cmd      the arguments, one line, split by the shell (required)
#   input/   the files the run starts with (copied to a fresh folder)
#   setup    optional bash script run in that folder before the run (dates, modes)
#   expect/  files that must match exactly after the run; stdout, stderr and rc
#            stand for the streams and the exit code. The creation time is masked.
#   absent   optional list of file names that must not exist after the run
#   check    optional bash script run in the folder after the run; must exit 0
#
# With UPDATE=1 the expect/ files of the selected cases are rewritten (review them!).
set -u
shopt -s nullglob
cases_dir=$(readlink -f "${1:?cases folder}")
shift
: "${TORVASK:?set TORVASK to the binary}"
TORVASK=$(readlink -f "$TORVASK")
export TORVASK
E2E_DIR=$(dirname "$(readlink -f "$0")")
export E2E_DIR
pass=0
fail=0
work=$(mktemp -d /tmp/torvask-e2e-XXXXXX)

mask() {
  sed -E -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<TIME>/g' -e 's/MRG[0-9a-z]{5}/MRGxxxxx/g' "$1"
}

selected=("$@")
for case in "$cases_dir"/*/; do
  name=$(basename "$case")
  if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $name "* ]]; then continue; fi
  run="$work/$name"
  mkdir -p "$run"
  [ -d "$case/input" ] && cp -a "$case/input/." "$run/"
  ok=1
  if [ -f "$case/setup" ]; then
    (cd "$run" && bash "$case/setup") || { echo "FAIL $name: setup failed"; ok=0; }
  fi
  args=$(cat "$case/cmd")
  (cd "$run" && eval "\"\$TORVASK\" $args" >"$run/.stdout" 2>"$run/.stderr" </dev/null; echo $? >"$run/.rc")
  for f in stdout stderr rc; do mv "$run/.$f" "$run/$f.out"; done
  if [ "${UPDATE:-0}" = 1 ]; then
    mkdir -p "$case/expect"
    for f in stdout stderr rc; do mask "$run/$f.out" >"$case/expect/$f"; done
    # every file the run made (work files excepted: their names hold the process id)
    for f in "$run"/*; do
      b=$(basename "$f")
      case $b in *.out|MRG*) continue ;; esac
      [ -f "$f" ] || continue
      [ -e "$case/input/$b" ] && cmp -s "$f" "$case/input/$b" && continue
      mask "$f" >"$case/expect/$b"
    done
    echo "UPDATED $name"
    continue
  fi
  for f in "$case"/expect/*; do
    b=$(basename "$f")
    case $b in stdout|stderr|rc) got="$run/$b.out" ;; *) got="$run/$b" ;; esac
    if [ ! -f "$got" ]; then
      echo "FAIL $name: $b was not written"
      ok=0
    elif ! diff -u "$f" <(mask "$got") >"$run/.diff"; then
      echo "FAIL $name: $b differs"
      head -40 "$run/.diff"
      ok=0
    fi
  done
  if [ -f "$case/absent" ]; then
    while read -r a; do
      [ -z "$a" ] && continue
      # shellcheck disable=SC2086
      if compgen -G "$run/$a" >/dev/null; then echo "FAIL $name: $a exists"; ok=0; fi
    done <"$case/absent"
  fi
  if [ -f "$case/check" ]; then
    (cd "$run" && bash "$case/check") || { echo "FAIL $name: check failed"; ok=0; }
  fi
  if [ $ok = 1 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "  (in $run)"; fi
done
echo "$pass passed, $fail failed"
if [ $fail = 0 ]; then rm -rf "$work"; else echo "kept $work"; exit 1; fi
