#!/usr/bin/env bash
# What the manual page and the user guide claim, run on small designs:
#  - every command line of the manual's EXAMPLES runs (in a copy of the bundled
#    examples) with exit status 0 and writes the files its text names;
#  - every exit status of the manual's EXIT STATUS list is what a run of each
#    of its causes ends with, and the list names every status those runs give;
#  - where a lower-level netlist is looked for (the directory part taken from
#    the current directory, the directory remembered for a level, the fallback
#    to the base name in the input's directory and in each -d directory);
#  - which of name.qel and name.map is read, and Warning 223 against 224;
#  - ERROR 12 and 13 end the reading at once, and ERROR 230 follows;
#  - the --json summary's output is null with -f;
#  - each row of the guide's table of option letters reads as its second column.
# Usage: claims_test.sh TORVASK SOURCE_DIR
set -u
torvask=$(readlink -f "${1:?torvask binary}")
src=$(readlink -f "${2:?source folder}")
if ! command -v groff >/dev/null; then
  echo "FAIL: groff is needed to read the manual page (Debian: apt-get install groff-base)"
  exit 1
fi
work=$(mktemp -d /tmp/torvask-claims-XXXXXX)
trap 'rm -rf "$work"' EXIT
manual=$work/manual.txt
groff -man -Tascii -P-cbou -rLL=5000n "$src/docs/torvask.1" >"$manual" 2>/dev/null

# Cases run in subshells: a failure is a line in this file.
failures=$work/failures
: >"$failures"
bad() { echo "FAIL: $*" | tee -a "$failures"; }

# A fresh folder for one case; the case runs in a subshell inside it.
fresh() { cd "$(mktemp -d "$work/case-XXXXXX")" || exit 1; }

# Runs the program; its streams land in stdout and stderr, its status in $rc.
run() {
  "$torvask" "$@" >stdout 2>stderr </dev/null
  rc=$?
}

# A netlist whose USER record names it, with one instance per TYPE[:FILE]
# argument (pins A and B on signals X and Y).
net() {
  local out=$1 tag=$2
  shift 2
  {
    printf 'ZEBNET, 4\nPART, 4005PC84\nUSER, %s\n' "$tag"
    local i=0 inst type file
    for inst in "$@"; do
      i=$((i + 1))
      type=${inst%%:*}
      file=
      [ "$inst" != "$type" ] && file=", FILE=${inst#*:}"
      printf 'SYM, U%d, %s%s\nPIN, A, I, X\nPIN, B, O, Y\nEND\n' "$i" "$type" "$file"
    done
    printf 'SYM, G1, INV\nPIN, I, I, A\nPIN, O, O, B\nEND\nEXT, A, I,\nEXT, B, O,\nEOF\n'
  } >"$out"
}

# The files read, as the console lists them, on one line.
readlist() { sed -n 's/^    Read file //p' stdout | tr '\n' ' ' | sed 's/ $//'; }

# --- the manual's EXAMPLES --------------------------------------------------------------------

# What each example writes, as its text says; a new example needs a row here.
example_holds() {
  case $1 in
    "torvask top out")
      [ -s out.qel ] && [ "$(tail -1 out.qel)" = EOF ] || return 1
      grep -q '^Items in network:' out.mrg ;;
    "torvask -f -d lib -d /opt/cells/qel -o merge.mrg top | next-tool")
      # The pipe carries the netlist alone; the report is the one named.
      [ "$(head -1 next-tool.in)" = "ZEBNET, 4" ] && [ "$(tail -1 next-tool.in)" = EOF ] || return 1
      grep -q '^Items in network:' merge.mrg && [ ! -e torvask.rpt ] && [ ! -e out.qel ] ;;
    "torvask -h --dot=top.dot top out && dot -Tsvg top.dot > top.svg")
      grep -q '^HIERG, ' out.qel && grep -q 'HIERG = ' out.qel || return 1
      head -1 top.dot | grep -q '^digraph' && [ -s top.svg ] ;;
    "torvask top out.qel --verilog=top.v && yosys -p 'read_verilog top.v; hierarchy -top top; show'")
      [ "$(tail -1 out.qel)" = EOF ] && grep -q '^module top ' top.v || return 1
      # Where Yosys is installed it drew the picture the example asks for.
      ! command -v yosys >/dev/null || grep -q '^digraph' shown.dot ;;
    *) echo "no check for this example"; return 1 ;;
  esac
}

examples() {
  local cmds
  cmds=$(sed -n '/^EXAMPLES/,/^[A-Z]/p' "$manual" | sed -n 's/^ *\(torvask .*\)$/\1/p' | sed 's/ *$//')
  [ -n "$cmds" ] || { bad "the manual's EXAMPLES show no command line"; return; }
  local cmd
  while IFS= read -r cmd; do
    (
      fresh
      cp -a "$src/examples/." .
      # What a run in the source tree may have left there (the README's first
      # command merges the example in place) is no part of the example.
      rm -f out.qel out.mrg torvask.rpt MRG* RPT*
      # The tools the examples pipe into: next-tool keeps what it is given, dot
      # checks that it was given a graph, and yosys runs the real Yosys where
      # there is one, its show writing the picture to shown.dot instead of
      # opening a viewer.
      bash -o pipefail -c 'next-tool() { cat >next-tool.in; }
        dot() { [ "$1" = -Tsvg ] && head -1 "$2" | grep -q "^digraph" && echo "<svg/>"; }
        yosys() {
          [ "$1" = -p ] || return 1
          command -v yosys >/dev/null || { grep -q "^module " top.v; return; }
          command yosys -q -p "${2/%show/show -format dot -prefix shown}"
        }
        PATH=$1:$PATH; eval "$2"' _ "$(dirname "$torvask")" "$cmd" >console 2>&1 </dev/null
      rc=$?
      [ $rc = 0 ] || { bad "example '$cmd' exits with $rc"; tail -5 console; exit; }
      example_holds "$cmd" || bad "example '$cmd' does not write what the manual says"
    )
  done <<<"$cmds"
}

# --- the manual's EXIT STATUS ---------------------------------------------------------------

# Each case: the status the manual gives, a description, and the shell words
# that make the files and run the program (run sets $rc). A status given by a
# run stands in the manual's list, and every status of the list has a case.
exit_cases=(
  "0|a merge with a warning and a missing lower-level netlist|net top.qel top GONE INV:inv.qel; run top out"
  "1|no file names|run"
  "1|an unknown long option|net top.qel top; run top out --nope"
  "1|an unknown -p part type|net top.qel top; run -p9 top out"
  "1|a report name with another extension|net top.qel top; run -o rep.txt top out"
  "1|a top-level netlist that cannot be found|run gone out"
  "1|a top-level netlist that is a directory|mkdir top.qel; run top out"
  "1|the output is the top-level netlist|net top.qel top; run top top"
  "3|out of memory|memory_stop"
  "4|the output is a lower-level netlist|net top.qel top CELL; net cell.qel cell; run top cell"
  "5|a missing lower-level netlist with --strict|net top.qel top GONE; run --strict top out"
  "6|a symbol before any part type|printf 'ZEBNET, 4\nSYM, G1, INV\nEND\nEOF\n' >top.qel; run top out"
  "7|an error in the top-level netlist|printf 'ZEBNET, 4\nPART, 4005PC84\nFOO\nEOF\n' >top.qel; run top out"
  "7|an error in a lower-level netlist|net top.qel top CELL; printf 'ZEBNET, 4\nFOO\nEOF\n' >cell.qel; run top out"
  "7|a recursive design|net top.qel top CELL; net cell.qel cell TOP; run top out"
  "7|part types of different families|net top.qel top CELL; net cell.qel cell; sed -i 's/4005PC84/3020PC68/' cell.qel; run top out"
  "10|a break while reading|break_run"
)

# The first memory limit, in steps of 1 MiB, at which the run stops for want of
# memory rather than failing to start or finishing; rc 0 when none does.
memory_stop() {
  net top.qel top CELL CELL CELL
  net cell.qel cell
  local kb
  for ((kb = 1024; kb <= 262144; kb += 1024)); do
    rc=$( (ulimit -v $kb; exec "$torvask" top out >stdout 2>stderr </dev/null) 2>/dev/null; echo $?)
    [ "$rc" = 3 ] && return
    [ "$rc" = 0 ] && break
  done
  # A binary built with a sanitizer does not run under a memory limit at all.
  [ $kb -gt 262144 ] && rc=skip
}

# SIGINT while the netlist is read. The console is a FIFO that nothing reads
# until the first byte arrives, which is while the netlist is read (every symbol
# prints a warning, far more than a pipe holds), so the run cannot have passed
# the reading when the signal comes; then the pipe is read to its end.
break_run() {
  awk 'BEGIN { print "ZEBNET, 4"; print "PART, 4005PC84";
    for (i = 0; i < 3000; i++) printf "SYM, G%d, INV, BLKNM=B%d\nPIN, I, I, N%d\nPIN, O, O, N%d\nEND\n", i, i, i, i + 1;
    print "EOF" }' >big.qel
  mkfifo console
  : >stderr
  "$torvask" big out >console 2>&1 </dev/null &
  local pid=$!
  exec 3<console
  dd bs=1 count=1 <&3 >stdout 2>/dev/null
  kill -INT $pid
  cat <&3 >>stdout
  exec 3<&-
  wait $pid
  rc=$?
}

exit_statuses() {
  local listed
  listed=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$manual" | sed -n 's/^ \{7\}\([0-9][0-9]*\)\( .*\)\{0,1\}$/\1/p' | tr '\n' ' ')
  [ -n "$listed" ] || { bad "the manual's EXIT STATUS lists no status"; return; }
  local entry status what words covered=" "
  for entry in "${exit_cases[@]}"; do
    IFS='|' read -r status what words <<<"$entry"
    covered+="$status "
    [[ " $listed" == *" $status "* ]] || bad "exit status $status ($what) is not in the manual's list"
    (
      fresh
      eval "$words"
      [ "$rc" = skip ] && { echo "skip: exit status $status ($what): the binary does not run under a memory limit"; exit; }
      [ "$rc" = "$status" ] || { bad "$what: exit status $rc, the manual says $status"; head -5 stdout stderr; }
    )
  done
  for status in $listed; do
    [[ "$covered" == *" $status "* ]] || bad "exit status $status of the manual has no case here"
  done
}

# --- lower-level netlists: where they are looked for ------------------------------------------

# The top-level netlist in in/ names its cell with a directory part, sub/cell;
# the cell names LEAF without one. Each row removes the file found in the row
# before and says which files the run reads next.
search_order() {
  (
    fresh
    mkdir -p in/sub sub d1 d2
    net in/top.qel top CELL:sub/cell
    local where
    for where in sub in d1 d2; do net "$where/cell.qel" "$where" LEAF; done
    net in/sub/cell.qel wrong LEAF  # beside the netlist that names it: never looked at
    for where in sub in d1; do net "$where/leaf.qel" "$where"; done
    local rows=(
      "|in/top.qel sub/cell.qel sub/leaf.qel"
      "sub/cell.qel|in/top.qel in/cell.qel sub/leaf.qel"
      "in/cell.qel|in/top.qel d1/cell.qel sub/leaf.qel"
      "sub/leaf.qel|in/top.qel d1/cell.qel in/leaf.qel"
      "in/leaf.qel d1/cell.qel|in/top.qel d2/cell.qel d1/leaf.qel"
    )
    local row gone want
    for row in "${rows[@]}"; do
      IFS='|' read -r gone want <<<"$row"
      # shellcheck disable=SC2086
      [ -n "$gone" ] && rm $gone
      run in/top out -d d1 -d d2
      [ "$(readlist)" = "$want" ] || bad "search after removing '$gone': read '$(readlist)', expected '$want'"
    done
    # Nothing left: ERROR 220 names the last name looked for.
    rm d2/cell.qel
    run in/top out -d d1 -d d2
    grep -qx "ERROR 220: Can't open file 'd2/cell.map'" stdout || bad "ERROR 220 does not name d2/cell.map"
    [ $rc = 0 ] || bad "a missing lower-level netlist ends with $rc"
  )
  # An instance whose netlist is missing leaves the search of the next one as it
  # was (instances are expanded from the last in the file to the first).
  (
    fresh
    mkdir gone
    net top.qel top CELL2 CELL1:gone/cell1
    net cell2.qel here
    net gone/cell2.qel wrong
    run top out
    [ "$(readlist)" = "top.qel cell2.qel" ] || bad "a missing netlist moved the search: $(readlist)"
  )
  # Letter case: FILE=Lib/Inner finds lib/inner.qel.
  (
    fresh
    mkdir lib
    net top.qel top INNER:Lib/Inner
    net lib/inner.qel inner
    run top out
    [ "$(readlist)" = "top.qel lib/inner.qel" ] || bad "FILE=Lib/Inner: read $(readlist)"
  )
}

# --- which of name.qel and name.map is read; Warning 223 and 224 --------------------------------

# Each row: the arguments, the lower-level FILE= name (or - for none), which of
# the files is newer, the warning number expected (or -), the files read.
extensions() {
  local rows=(
    "top out|cell|map|-|top.qel cell.map"
    "top out|cell|qel|-|top.qel cell.qel"
    "top out|cell.qel|map|-|top.qel cell.map"
    "top out|cell.map|qel|-|top.qel cell.qel"
    "-x top out|cell.map|map|223|top.qel cell.qel"
    "top out|cell.foo|map|224|top.qel cell.map"
    "-x top out|cell.foo|map|223|top.qel cell.qel"
    "top.qel out|-|map|-|top.qel"
    "top.map out|-|qel|-|top.map"
    "top out|-|map|-|top.map"
    "top.foo out|-|map|224|top.map"
    "top.foo out|-|qel|224|top.qel"
    "-x top.foo out|-|map|223|top.qel"
    "-x top.map out|-|map|223|top.qel"
    "top.map out -x|-|qel|-|top.map"
  )
  local row args file newer warn want
  for row in "${rows[@]}"; do
    IFS='|' read -r args file newer warn want <<<"$row"
    (
      fresh
      if [ "$file" = - ]; then
        net top.qel top
        net top.map top
      else
        net top.qel top CELL:"$file"
      fi
      net cell.qel cell
      net cell.map cell
      local old=top.qel
      [ "$file" = - ] || old=cell.qel
      [ "$newer" = qel ] && old=${old%.qel}.map
      touch -d "2020-01-01 00:00:00" "$old"
      # shellcheck disable=SC2086
      run $args
      [ "$(readlist)" = "$want" ] || bad "'$args' with FILE=$file, $newer newer: read '$(readlist)', expected '$want'"
      local got
      got=$(grep -o '^Warning 22[34]' stdout | tr '\n' ' ' | sed 's/ $//')
      [ "$got" = "$([ "$warn" = - ] || echo "Warning $warn")" ] ||
        bad "'$args' with FILE=$file: warnings '$got', expected '$warn'"
    )
  done
}

# --- ERROR 12 and 13 end the reading at once ------------------------------------------------------

reader_stops() {
  local rows=(
    "top|PART, 4005PC84|12"
    "top|ZEBNET, 9|13"
    "sub|PART, 4005PC84|12"
    "sub|ZEBNET, 9|13"
  )
  local row level first number
  for row in "${rows[@]}"; do
    IFS='|' read -r level first number <<<"$row"
    (
      fresh
      # An unknown record after the bad start: read, it would be ERROR 10.
      local bad_file=top.qel
      if [ "$level" = sub ]; then
        net top.qel top CELL
        bad_file=cell.qel
      fi
      printf '%s\nFOO, x\nEOF\n' "$first" >"$bad_file"
      run top out
      local numbers
      numbers=$(grep -oE '^ERROR [0-9]+' stdout | tr '\n' ' ' | sed 's/ $//')
      [ "$numbers" = "ERROR $number ERROR 230" ] ||
        bad "ERROR $number in the $level netlist: messages '$numbers', expected ERROR $number, then ERROR 230"
      [ $rc = 7 ] || bad "ERROR $number in the $level netlist: exit status $rc"
      [ ! -e out.qel ] || bad "ERROR $number in the $level netlist: a netlist was written"
      grep -q '^ERROR 230' out.mrg 2>/dev/null || bad "ERROR $number in the $level netlist: ERROR 230 is not in the report"
    )
  done
}

# --- the --json summary's output with -f -----------------------------------------------------------

json_output() {
  local rows=(
    "0|top out --json=s.json|\"out.qel\""
    "0|-f top --json=s.json|null"
    "1|--json=s.json -f top out|null"
    "1|--json=s.json top out extra -f|null"
  )
  local row status args want
  for row in "${rows[@]}"; do
    IFS='|' read -r status args want <<<"$row"
    (
      fresh
      net top.qel top
      # shellcheck disable=SC2086
      run $args
      [ $rc = "$status" ] || bad "'$args': exit status $rc, expected $status"
      grep -qx "  \"output\": $want," s.json 2>/dev/null || bad "'$args': the summary's output is '$(sed -n 's/^  "output": \(.*\),$/\1/p' s.json 2>/dev/null)', expected $want"
    )
  done
}

# --- the guide's table of option letters -------------------------------------------------------

# The folder holds a cell in each directory a row can name, so that the files
# read, the report and the netlist show which directories were searched.
option_table() {
  local rows
  rows=$(sed -n '/^| Written | Read as | Why |/,/^$/p' "$src/docs/guide.md" | tail -n +3)
  [ -n "$rows" ] || { bad "the guide has no table of option letters"; return; }
  local written readas
  while IFS='|' read -r _ written readas _; do
    written=$(grep -o '`[^`]*`' <<<"$written" | tr -d '`')
    (
      fresh
      local d
      for d in lib dlib libq d foo; do
        mkdir "$d"
        net "$d/cell.qel" "$d"
      done
      net top.qel top CELL
      # shellcheck disable=SC2086
      case $readas in
        *ERROR*)
          local number=${readas//[^0-9]/}
          run $written top out
          grep -q "^ERROR $number:" stdout && [ $rc = 1 ] || bad "guide: '$written' does not give ERROR $number" ;;
        *"refused, exit 1"*)
          run $written top out
          [ $rc = 1 ] && grep -q "unknown option '$written'" stdout || bad "guide: '$written' is not refused" ;;
        *nothing*)
          run top out
          mv stdout expected
          run $written top out
          cmp -s stdout expected || bad "guide: '$written' changes the run" ;;
        *)
          # Every word of the second column in backquotes, in order: the options,
          # then any file name it names.
          local same
          same=$(grep -o '`[^`]*`' <<<"$readas" | tr -d '`' | tr '\n' ' ')
          run $same top out
          local want=$rc
          mkdir expected
          for f in stdout out.qel out.mrg; do [ -e "$f" ] && sed -E 's/Created from .*//' "$f" >"expected/$f"; done
          rm -f stdout out.qel out.mrg
          run $written top out
          [ $rc = "$want" ] || bad "guide: '$written' exits with $rc, '$same' with $want"
          for f in stdout out.qel out.mrg; do
            [ -e "expected/$f" ] || continue
            cmp -s <(sed -E 's/Created from .*//' "$f") "expected/$f" || bad "guide: '$written' is not read as '$same' ($f differs)"
          done ;;
      esac
    )
  done <<<"$rows"
  # The f inside a -d value is part of the directory name.
  (
    fresh
    mkdir foo
    net top.qel top CELL
    net foo/cell.qel foo
    run -dfoo top out
    [ $rc = 0 ] && [ -s out.qel ] && [ "$(readlist)" = "top.qel foo/cell.qel" ] || bad "guide: -dfoo is not -d foo"
  )
}

examples
exit_statuses
search_order
extensions
reader_stops
json_output
option_table
[ -s "$failures" ] && exit 1
echo "claims: the manual's and the guide's claims hold"
