# The harness shared by the end-to-end scripts that run cases as shell
# functions: each case runs in a fresh folder under $work, checks with the
# want_* helpers, and counts as passed when none of them failed.
#
# The script that sources this file defines `design` (what every case starts
# from) and may define `case_setup` (run in the fresh folder before the case;
# `design` when not defined), then calls `case_ NAME` for each case and
# `finish` at the end. Cases named on the command line are the only ones run.
: "${TORVASK:?set TORVASK to the binary}"
TORVASK=$(readlink -f "$TORVASK")
work=$(mktemp -d "/tmp/torvask-$(basename "$0" .sh)-XXXXXX")
failed=0
passed=0
current=
ok=1
selected=("$@")

fail() {
  echo "FAIL $current: $*"
  ok=0
}

want_rc() { [ "$rc" = "$1" ] || fail "exit code $rc, wanted $1"; }

# A line that must stand in a file (stdout, stderr, a report ...), or must not.
want_line() {
  grep -qxF -- "$2" "$1" 2>/dev/null || fail "$1 lacks the line: $2"
}
no_line() {
  ! grep -qF -- "$2" "$1" 2>/dev/null || fail "$1 holds: $2"
}

# A line matching an extended regular expression.
want_match() {
  grep -qxE -- "$2" "$1" 2>/dev/null || fail "$1 lacks a line like: $2"
}

# Runs a case function when it was selected.
case_() {
  if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $1 "* ]]; then return; fi
  current=$1
  ok=1
  mkdir -p "$work/$current"
  cd "$work/$current" || exit 1
  if declare -F case_setup >/dev/null; then case_setup; else design; fi
  "$1"
  if [ $ok = 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "  (in $work/$current)"
  fi
  cd "$work" || exit 1
}

finish() {
  echo "$passed passed, $failed failed"
  if [ $failed = 0 ]; then rm -rf "$work"; else echo "kept $work"; exit 1; fi
}
