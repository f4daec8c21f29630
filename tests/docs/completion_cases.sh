# The folder the fish and zsh completion tests complete in: netlists in both
# letter cases, other files and directories. Made in the current directory.
completion_folder() {
  mkdir lib lib2 lists
  touch top.qel design.MAP list.qel notes.txt rep.mrg lib/inner.qel
}

# The table runner of the fish and zsh completion tests. Reads cases from
# standard input, one a line: "COMMAND LINE => OFFERS" (the offers sorted and
# separated by blanks), and compares each with what `offers` (defined by the
# test: given the command line and the first word expected) prints. Prints a
# FAIL line for each case that differs; returns 1 when any did.
run_cases() {
  local fail=0 line cmd expected got
  while IFS= read -r line; do
    cmd=${line%% =>*}
    expected=${line#*=>}
    expected=${expected# }
    got=$(offers "$cmd" "${expected%% *}")
    if [ "$got" != "$expected" ]; then
      echo "FAIL: '$cmd' offers [$got], expected [$expected]"
      fail=1
    fi
  done
  return $fail
}
