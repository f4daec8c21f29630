#!/usr/bin/env bash
# Fault cases of the real binary on real files: output and report names that are
# inputs, links, FIFOs or devices, files that cannot be written, file-size limits,
# closed pipes and signals. Every case checks the exit code and the message, that
# the old output and report are intact (or replaced as they should be), and that
# no work file (MRG*, RPT*) is left behind except where a message names it.
#
# Usage: TORVASK=path/to/torvask bash faults.sh [case...]
set -u
shopt -s nullglob
# shellcheck source=tests/e2e/caselib.sh
source "$(dirname "$0")/caselib.sh"

# --- the design every case starts from: two instances of one lower-level cell ---
design() {
  cat >top.qel <<'QEL'
ZEBNET, 4
PART, 4005
SYM, U1, CELL
PIN, A, I, IN1
PIN, Y, O, MID
END
SYM, U2, CELL
PIN, A, I, MID
PIN, Y, O, OUT
END
EXT, IN1, I, P1
EXT, OUT, O, P2
EOF
QEL
  cat >cell.qel <<'QEL'
ZEBNET, 4
PART, 4005
SYM, G1, INV
PIN, I, I, A
PIN, O, O, Y
END
EXT, A, I,
EXT, Y, O,
EOF
QEL
}

# A flat design of n NAND gates, with n BLKNM warnings on the console when
# `warn` is given (each a line of about 80 characters).
bigdesign() {
  local n=$1 warn=${2:-}
  awk -v n="$n" -v warn="$warn" 'BEGIN {
    print "ZEBNET, 4"; print "PART, 4005"
    for (i = 0; i < n; i++) {
      if (warn != "") printf "SYM, G%d, NAND, BLKNM=B%d\n", i, i
      else printf "SYM, G%d, NAND\n", i
      printf "PIN, I0, I, N%d\nPIN, I1, I, N%d\nPIN, O, O, N%d\nEND\n", i, i + 1, i + 2
    }
    print "EOF" }' >big.qel
}

# --- helpers ---

# Runs the program with the arguments; stdout, stderr and the exit code are kept.
run() {
  timeout 20 "$TORVASK" "$@" >stdout 2>stderr </dev/null
  rc=$?
}

# Keeps a copy of a file to compare with after the run.
save() { cp -a "$1" ".saved-$1"; }
want_same() { cmp -s "$1" ".saved-$1" || fail "$1 changed"; }

want_no_work() {
  local left=(MRG* RPT*)
  [ ${#left[@]} = 0 ] || fail "work files left: ${left[*]}"
}

# Exactly one MRG work file is left and the run named it; no RPT work file is
# left.
want_kept_work() {
  local left=(MRG*) rpt=(RPT*)
  [ ${#rpt[@]} = 0 ] || fail "report work file left: ${rpt[*]}"
  if [ ${#left[@]} != 1 ]; then
    fail "wanted one kept work file, found: ${left[*]:-none}"
    return
  fi
  grep -qF "${left[0]}" stdout || fail "the kept work file ${left[0]} is not named"
}

# A report of this run that was finished (its closing counts written).
want_report() {
  want_line "$1" "Merges a hierarchy of QEL netlists into one flat netlist."
  want_line "$1" "Items in network:"
}

# Sends a signal to a run at a moment it cannot have passed. The run's standard
# output is a FIFO that nothing reads until the signal is sent. Its first byte
# arrives only when the console buffer first fills, in the phase whose console
# output is far more than the pipe holds (the break keys and the report are in
# place by then), and the run cannot leave that phase before the pipe is read.
# So the test waits for that byte, sends the signal, then reads the pipe to
# its end, and the run goes on to its next poll of the break flag.
signal_run() {
  local sig=$1
  shift
  mkfifo console
  "$TORVASK" "$@" >console 2>stderr </dev/null &
  local pid=$!
  exec 3<console
  dd bs=1 count=1 <&3 >stdout 2>/dev/null
  [ -s stdout ] || fail "the run printed nothing"
  kill -"$sig" $pid
  cat <&3 >>stdout
  exec 3<&-
  wait $pid
  rc=$?
  rm console
}

# --- the output is an input netlist of the run ---

output_is_top_netlist() {
  save top.qel
  run top top
  want_rc 1
  want_line stdout "ERROR 287: Output file top.qel is an input netlist of this run."
  want_line top.mrg "ERROR 287: Output file top.qel is an input netlist of this run."
  no_line stdout "Read file top.qel"
  want_same top.qel
  want_no_work
}

output_is_lower_netlist() {
  save cell.qel
  run top cell
  want_rc 4
  want_line stdout "ERROR 287: Output file cell.qel is an input netlist of this run."
  want_line cell.mrg "ERROR 287: Output file cell.qel is an input netlist of this run."
  want_same cell.qel
  want_no_work
}

# The same file under another name: a symbolic link, a hard link.
output_links_to_an_input() {
  ln -s top.qel out.qel
  save top.qel
  run top out
  want_rc 1
  want_line stdout "ERROR 287: Output file out.qel is an input netlist of this run."
  want_same top.qel
  rm out.qel
  ln cell.qel out.qel
  save cell.qel
  run top out
  want_rc 4
  want_line stdout "ERROR 287: Output file out.qel is an input netlist of this run."
  want_same cell.qel
  want_no_work
}

# --- the report name ---

# A symbolic link at the report name is replaced by the report; the file it
# points to is never written. With -f the report is torvask.rpt.
report_name_is_a_symlink() {
  echo "victim" >victim
  local args
  for args in "top out" "-f top"; do
    local name=out.mrg
    [ "$args" = "-f top" ] && name=torvask.rpt
    ln -s victim "$name"
    run $args
    want_rc 0
    [ -f "$name" ] && [ ! -L "$name" ] || fail "$name is not a plain file ($args)"
    want_report "$name"
    [ "$(cat victim)" = victim ] || fail "written through the link ($args)"
  done
  want_no_work
}

# A report name that is a second (hard) link of the top-level netlist: the
# design is read whole and keeps its name; the report takes the other name.
report_name_is_a_hard_link_of_the_design() {
  ln top.qel out.mrg
  save top.qel
  run top out
  want_rc 0
  want_same top.qel
  want_report out.mrg
  want_no_work
}

# A FIFO at the report name is written in place when something reads it; one
# without a reader counts as a report that cannot be opened (never a hang).
report_name_is_a_fifo() {
  mkfifo out.mrg
  run top out
  want_rc 0
  want_line stdout "    Unable to open report file out.mrg"
  want_line stdout "Items in network:"
  [ -p out.mrg ] || fail "the FIFO was replaced"
  # A reader that holds the FIFO open: the report goes through it.
  exec 3<>out.mrg
  run top out
  exec 4<out.mrg
  exec 3>&-
  cat <&4 >got.mrg
  exec 4<&-
  want_rc 0
  no_line stdout "Unable to open report file"
  want_report got.mrg
  [ -p out.mrg ] || fail "the FIFO was replaced"
  want_no_work
}

# A device at the report name is written in place (making one needs root).
report_name_is_a_device() {
  if [ "$(id -u)" != 0 ]; then echo "skip $current: mknod needs root"; return; fi
  mknod out.mrg c 1 3  # a second null device
  run top out
  want_rc 0
  no_line stdout "Unable to open report file"
  [ -c out.mrg ] || fail "the device was replaced"
  want_no_work
}

# --- an output or report name that is no file ---

# A FIFO as the output name is refused before anything is written, and never
# blocks the run (neither in the name check nor later).
output_name_is_a_fifo() {
  echo "old report" >out.mrg
  mkfifo out.qel
  run top out
  want_rc 4
  want_line stdout "ERROR 288: Output file out.qel is not a regular file."
  want_line out.mrg "ERROR 288: Output file out.qel is not a regular file."
  [ -p out.qel ] || fail "the FIFO was replaced"
  want_no_work
}

# A device node at the output name stays the device (making one needs root).
output_name_is_a_device() {
  if [ "$(id -u)" != 0 ]; then echo "skip $current: mknod needs root"; return; fi
  mknod out.qel c 1 3
  run top out
  want_rc 4
  want_line stdout "ERROR 288: Output file out.qel is not a regular file."
  [ -c out.qel ] || fail "the device was replaced"
  want_no_work
}

# A FIFO named by -o with nothing reading it: the name check does not block,
# the report cannot be opened and goes to the console.
report_option_names_a_fifo() {
  mkfifo rep.mrg
  run -o rep top out
  want_rc 0
  want_line stdout "    Unable to open report file rep.mrg"
  want_line stdout "Netlist written to file out.qel"
  [ -p rep.mrg ] || fail "the FIFO was replaced"
  want_no_work
}

# A missing output directory, also with a path longer than the message buffer
# (a long name is cut, the messages keep their line ends): the report goes to
# standard output, ERROR 281, exit code 4, nothing left behind.
missing_output_directory() {
  local long d
  long=$(printf 'nodir%.0s/' {1..420})
  for d in nodir/ "$long"; do
    run top "${d}out"
    want_rc 4
    [ "$(grep -cx 'ERROR 281:' stdout)" = 2 ] || fail "ERROR 281 not twice on standard output"
    [ "$(grep -c "^    Unable to open temporary work file 'nodir/.*'\$" stdout)" = 2 ] ||
      fail "ERROR 281 lost its line end (${#d} characters)"
    # Warning 282 ends in its line feed: the blank line of the file list follows.
    [ "$(awk 'p { print; exit } /^    Unable to open report file nodir\// { p = 1 }' stdout)" = "" ] ||
      fail "Warning 282 lost its line end (${#d} characters)"
  done
  want_no_work
}

# --- files that cannot be written or read ---

# A read-only output cannot be replaced (the move fails): the finished netlist
# stays in the work file the message names, the old output is intact. A
# read-only report is not opened: the report goes to standard output.
read_only_output_and_report() {
  echo "old output" >out.qel
  echo "old report" >out.mrg
  chmod 444 out.qel out.mrg
  save out.qel
  save out.mrg
  run top out
  want_rc 4
  want_line stdout "    Unable to open report file out.mrg"
  want_match stdout "Unable to rename temp file MRG[0-9a-z]{5} to out.qel"
  want_match stdout " ZEB netlist is in file MRG[0-9a-z]{5}"
  want_kept_work
  [ "$(tail -1 MRG*)" = EOF ] || fail "the kept work file is not a finished netlist"
  want_same out.qel
  want_same out.mrg
}

# A directory where the top-level netlist is expected cannot be opened.
directory_as_input() {
  mkdir sub.qel
  echo "old output" >out.qel
  save out.qel
  run sub out
  want_rc 1
  want_match stdout "ERROR 220: Can't open file 'sub\.(qel|map)'"
  want_same out.qel
  want_no_work
}

# --- the output's permissions ---

# A private netlist stays private after a merge; another owner's netlist keeps
# its owner and group (giving a file away needs root).
output_keeps_its_permissions() {
  echo "old output" >out.qel
  chmod 600 out.qel
  run top out
  want_rc 0
  [ "$(stat -c %a out.qel)" = 600 ] || fail "mode $(stat -c %a out.qel), wanted 600"
  want_line out.qel "EOF"
  if [ "$(id -u)" = 0 ]; then
    chown 4242:4343 out.qel
    run top out
    want_rc 0
    [ "$(stat -c %u:%g:%a out.qel)" = 4242:4343:600 ] || fail "got $(stat -c %u:%g:%a out.qel)"
  fi
  want_no_work
}

# --- with -f standard output carries exactly the netlist ---

netlist_alone_on_standard_output() {
  run -f top
  want_rc 0
  mv stdout m.qel
  [ "$(head -1 m.qel)" = "ZEBNET, 4" ] || fail "standard output does not begin with the netlist"
  [ "$(tail -1 m.qel)" = "EOF" ] || fail "standard output does not end with the netlist"
  want_line stderr "TORVASK Ver. 3.31"
  want_line stderr "    Read file cell.qel"
  want_report torvask.rpt
  # The netlist reads back.
  run m m2
  want_rc 0
  want_line stdout "Netlist written to file m2.qel"
  # A command-line error goes to standard error too.
  run -f top out
  want_rc 1
  [ ! -s stdout ] || fail "usage text on standard output"
  want_line stderr "Usage: TORVASK [options] input_file[.qel|.map] output_file"
  want_no_work
}

# The report on standard error (its file cannot be opened): each message is
# written there once.
report_on_standard_error_once() {
  echo "old report" >ro.mrg
  chmod 444 ro.mrg
  save ro.mrg
  run -f -o ro -p3020 top
  want_rc 7
  [ ! -s stdout ] || fail "messages on standard output"
  local line
  for line in "    Unable to open report file ro.mrg" "List of files read" "    Read file top.qel" \
    "ERROR 271: Conflicting part types '3020' and '4005'." "          Can't mix part families."; do
    [ "$(grep -cxF -- "$line" stderr)" = 1 ] || fail "not once on standard error: $line"
  done
  want_same ro.mrg
  want_no_work
}

# A netlist that cannot be written to standard output: ERROR 250 on standard
# error, exit code 4; the report is finished under its name.
standard_output_is_full() {
  timeout 20 "$TORVASK" -f top >/dev/full 2>stderr </dev/null
  rc=$?
  want_rc 4
  want_line stderr "Error accessing file standard output (possible disk full condition)."
  want_line stderr "ERROR 250: Error while writing QEL information to disk."
  want_line stderr "	Some information may be found in file standard output."
  want_line torvask.rpt "    Read file cell.qel"
  want_no_work
}

# --- signals, file-size limits, closed pipes ---

# Each break key during reading: "Break detected", exit code 10, the old
# output untouched, the report finished under its name.
break_keys_while_reading() {
  bigdesign 3000 warn
  echo "old output" >out.qel
  save out.qel
  local sig
  for sig in TERM HUP INT; do
    rm -f out.mrg
    signal_run "$sig" big out
    want_rc 10
    [ "$(tail -1 stdout)" = "TORVASK: Break detected." ] || fail "SIG$sig: no break message"
    want_line out.mrg "    Read file big.qel"
    want_same out.qel
    want_no_work
  done
}

# A file-size limit: ERROR 250 names the work file, which is kept; the old
# output stays, the report is finished.
file_size_limit() {
  bigdesign 3000
  echo "old output" >out.qel
  save out.qel
  rc=0
  (ulimit -f 64; exec "$TORVASK" big out >stdout 2>stderr </dev/null) || rc=$?
  want_rc 4
  want_line stderr "Error accessing file out.qel (possible disk full condition)."
  want_line stdout "ERROR 250: Error while writing QEL information to disk."
  want_line stdout "	Check for disk full condition."
  want_kept_work
  want_same out.qel
  want_line out.mrg "    Read file big.qel"
}

# The reader of -f output goes away: an ordinary write error, exit code 4; the
# report is finished under its name.
closed_pipe() {
  bigdesign 30000
  "$TORVASK" -f big 2>stderr </dev/null | head -c 100 >/dev/null
  rc=${PIPESTATUS[0]}
  want_rc 4
  want_line stderr "Error accessing file standard output (possible disk full condition)."
  want_line torvask.rpt "    Read file big.qel"
  want_no_work
}

# Out of memory at any point of a run, found by stepping a memory limit up to
# the first that lets the run finish: no stop leaves a work file or touches the
# old output (the netlist's output buffer is made before its work file).
out_of_memory_anywhere() {
  local got
  # (Inside a command substitution, so that the shell reports no signal death.)
  got=$( (ulimit -v 262144; exec "$TORVASK" top out >/dev/null 2>&1 </dev/null); echo $?) 2>/dev/null
  if [ "$got" != 0 ]; then echo "skip $current: the binary does not run under a memory limit"; return; fi
  echo "old output" >out.qel
  save out.qel
  local kb=1024 step=256 stops=0
  while [ $kb -le 262144 ]; do
    (ulimit -v $kb; exec "$TORVASK" top out >stdout 2>stderr </dev/null)
    got=$?
    if [ $got = 0 ]; then
      [ $step = 256 ] || break
      save out.qel  # the output a stop must leave as it is from now on
      # Back to the last limit that failed, then up in small steps.
      kb=$((kb - 256)); step=16; continue
    fi
    # Whatever the stop (below some limit the program cannot even start),
    # nothing is left behind and the old output stays.
    [ $got = 3 ] && stops=$((stops + 1))
    want_same out.qel
    want_no_work
    rm -f MRG* RPT*
    kb=$((kb + step))
  done
  [ $got = 0 ] || fail "no memory limit let the run finish"
  [ $stops -gt 0 ] || fail "no memory limit stopped the run"
}

# --- names that resolve to devices, pipes and links ---

# The side files written to what a name resolves to: a device or a pipe is
# written in place and stays what it was; a FIFO with nobody reading it is a
# file that cannot be written (never a hang).
side_files_to_devices_and_pipes() {
  # Links of our own to the descriptors of standard output and standard
  # error, here regular files: the graph and the summary are added to what
  # the run prints there, and the links stay. The machine's own names are
  # tried only once ours are safe.
  ln -s /proc/self/fd/1 myout
  ln -s /proc/self/fd/2 myerr
  run --dot=myout --json=myerr top out
  want_rc 0
  want_line stdout "Netlist written to file out.qel"
  want_line stdout "digraph hierarchy {"
  want_line stderr '  "exit_code": 0,'
  [ "$(tail -1 stdout)" = "}" ] || fail "the graph is not the last thing printed"
  [ -L myout ] && [ -L myerr ] || fail "a link to a standard stream was replaced"
  [ $ok = 1 ] || return
  run --dot=/dev/stdout --json=/dev/stderr --verilog=/dev/stdout top out
  want_rc 0
  want_line stdout "digraph hierarchy {"
  want_line stdout "module top (OUT, IN1);"
  want_line stdout "Netlist written to file out.qel"
  want_line stderr '  "exit_code": 0,'
  [ -L /dev/stdout ] && [ -L /dev/stderr ] || fail "/dev/stdout or /dev/stderr is no longer a link"
  # A device (our own null device where we may make one).
  local null=/dev/null
  if [ "$(id -u)" = 0 ]; then mknod mynull c 1 3 && null=mynull; fi
  run --json=$null --dot=$null --verilog=$null top out
  want_rc 0
  no_line stdout "Warning 29"
  [ -c $null ] || fail "$null is no longer a device"
  # A FIFO that a reader holds open.
  mkfifo graph
  exec 3<>graph
  run --dot=graph top out
  exec 4<graph
  exec 3>&-
  cat <&4 >got.dot
  exec 4<&-
  want_rc 0
  want_line got.dot "digraph hierarchy {"
  want_line got.dot "}"
  [ -p graph ] || fail "the FIFO was replaced"
  # The same FIFO with no reader.
  run --dot=graph top out
  want_rc 0
  want_line stdout "Warning 293: Unable to write hierarchy graph graph"
  run --verilog=graph top out
  want_rc 0
  want_line stdout "Warning 297: Unable to write Verilog netlist graph"
  [ -p graph ] || fail "the FIFO was replaced"
  # A process substitution, as a user pipes the graph into another program.
  run --dot=>(cat >sub.dot) top out
  wait $!
  want_rc 0
  want_line sub.dot "digraph hierarchy {"
  want_no_work
}

# An output name that is a link to a FIFO is refused like the FIFO itself;
# the link stays.
output_name_links_to_a_fifo() {
  mkfifo pipe
  ln -s pipe out.qel
  run top out
  want_rc 4
  want_line stdout "ERROR 288: Output file out.qel is not a regular file."
  [ -L out.qel ] && [ -p pipe ] || fail "the link or the FIFO was replaced"
  want_no_work
}

# A report name that is a link to a device is written through it; the link
# and the device stay.
report_name_links_to_a_device() {
  local before
  before=$(stat -c %F /dev/null)
  ln -s /dev/null out.mrg
  run top out
  want_rc 0
  no_line stdout "Unable to open report file"
  [ "$(readlink out.mrg)" = /dev/null ] || fail "the link was replaced"
  [ "$(stat -c %F /dev/null)" = "$before" ] || fail "/dev/null is now a $(stat -c %F /dev/null)"
  want_no_work
}

# --- side files that name the run's own files ---

# A side file that names the report (even one that could not be opened), the
# other side file, the output or a netlist read gets its warning and is not
# written; what it names keeps its text.
side_files_never_replace_the_run_files() {
  echo "old report" >out.mrg
  chmod 444 out.mrg
  save out.mrg
  run --json=out.mrg top out
  want_rc 0
  want_line stdout "Warning 294: Unable to write run summary out.mrg"
  want_same out.mrg
  [ "$(stat -c %a out.mrg)" = 444 ] || fail "the report's mode changed"
  run --verilog=out.mrg top out
  want_line stdout "Warning 297: Unable to write Verilog netlist out.mrg"
  want_same out.mrg
  rm -f out.mrg
  run --json=x --dot=x --verilog=x top out
  want_line stdout "Warning 293: Unable to write hierarchy graph x"
  want_line stdout "Warning 294: Unable to write run summary x"
  want_line stdout "Warning 297: Unable to write Verilog netlist x"
  [ ! -e x ] || fail "x was written"
  run --json=x --verilog=./x top out
  want_line stdout "Warning 294: Unable to write run summary x"
  want_line stdout "Warning 297: Unable to write Verilog netlist ./x"
  [ ! -e x ] || fail "x was written"
  save cell.qel
  save top.qel
  run --dot=cell.qel --json=out.qel --verilog=top.qel top out
  want_rc 0
  want_line stdout "Warning 293: Unable to write hierarchy graph cell.qel"
  want_line stdout "Warning 294: Unable to write run summary out.qel"
  want_line stdout "Warning 297: Unable to write Verilog netlist top.qel"
  want_same cell.qel
  want_same top.qel
  want_line out.qel "EOF"
  run --verilog=out.qel top out
  want_line stdout "Warning 297: Unable to write Verilog netlist out.qel"
  want_line out.qel "EOF"
  # With -f standard output is the output: it carries the netlist alone.
  ln -s /proc/self/fd/1 myout
  run -f --json=myout --dot=/dev/fd/1 --verilog=/dev/stdout top
  want_rc 0
  want_line stderr "Warning 294: Unable to write run summary myout"
  want_line stderr "Warning 293: Unable to write hierarchy graph /dev/fd/1"
  want_line stderr "Warning 297: Unable to write Verilog netlist /dev/stdout"
  [ "$(head -1 stdout)" = "ZEBNET, 4" ] && [ "$(tail -1 stdout)" = EOF ] ||
    fail "standard output is not the netlist alone"
  want_no_work
}

# A report name that is a second name of a lower-level netlist: the netlist
# is read whole and keeps its text; the report takes the other name.
report_name_is_a_hard_link_of_a_lower_netlist() {
  ln cell.qel rep.mrg
  save cell.qel
  run top out -orep
  want_rc 0
  no_line stdout "ERROR"
  want_same cell.qel
  want_report rep.mrg
  [ "$(stat -c %h cell.qel)" = 1 ] || fail "cell.qel still shares the report's name"
  want_no_work
}

# --- a report that cannot be finished ---

# A report name too long for the file system: the finished report stays in
# its work file, which the console names; the exit code stays 0.
report_cannot_be_moved_into_place() {
  local long
  long=$(printf 'r%.0s' $(seq 300))
  run top out "-o$long"
  want_rc 0
  local left=(RPT*)
  [ ${#left[@]} = 1 ] || { fail "wanted one kept report work file, found: ${left[*]:-none}"; return; }
  want_line stdout "Warning 296: Unable to move the report into place; it is kept in ${left[0]}."
  want_report "${left[0]}"
}

# A report that cannot be written whole (a file-size limit, as on a full
# disk): the old report stays, the console says so, no work file is left.
report_cannot_be_written() {
  # A thousand instances of a cell that cannot be found: a report of about
  # 100 KiB, a netlist that goes to a pipe.
  awk 'BEGIN { print "ZEBNET, 4"; print "PART, 4005"
    for (i = 0; i < 1000; i++) printf "SYM, U%d, NOSUCHCELL\nPIN, A, I, N%d\nEND\n", i, i
    print "EOF" }' >many.qel
  echo "old report" >torvask.rpt
  save torvask.rpt
  # Only the report is a file under the limit: both streams go to pipes.
  mkfifo errors
  tail -3 <errors >stderr &
  local tailpid=$!
  (ulimit -f 32; exec "$TORVASK" -f many 2>errors </dev/null) | tail -1 >last
  rc=${PIPESTATUS[0]}
  wait $tailpid
  want_rc 0
  want_line stderr "Warning 296: Unable to write report file torvask.rpt; the old report is kept."
  want_same torvask.rpt
  want_line last "EOF"
  want_no_work
}

# --- closed standard streams ---

# A closed standard stream is never taken by a file of the run: the netlist
# that cannot reach a closed standard output is a write error, and the
# report holds neither the console lines nor the netlist.
closed_standard_streams() {
  "$TORVASK" -f top >&- 2>stderr </dev/null
  rc=$?
  want_rc 4
  want_line stderr "ERROR 250: Error while writing QEL information to disk."
  no_line torvask.rpt "ZEBNET"
  [ "$(grep -c "TORVASK Ver. 3.31" torvask.rpt)" = 1 ] || fail "the banner is in the report"
  "$TORVASK" --progress top out 2>&- </dev/null >stdout
  rc=$?
  want_rc 0
  no_line out.mrg "phase"
  want_report out.mrg
  "$TORVASK" top out <&- >stdout 2>stderr
  rc=$?
  want_rc 0
  want_line out.qel "EOF"
  want_no_work
}

# --- both streams into one log ---

# Lines reach a log that takes both streams in the order they were printed.
streams_in_order_in_one_log() {
  mkdir lib
  printf 'ZEBNET, 4\nPART, 4005\nPIN, A, I, X\nEOF\n' >lib/cell.qel
  mv cell.qel cell.keep
  "$TORVASK" -d lib top out >log 2>&1 </dev/null
  rc=$?
  want_rc 7
  [ "$(head -1 log)" = "TORVASK Ver. 3.31" ] || fail "the log does not begin with the banner"
  [ "$(tail -1 log)" = "Aborting due to errors in netlist sub file(s)." ] ||
    fail "the abort line is not the log's last"
  mv cell.keep cell.qel
  "$TORVASK" --progress top out 2>&1 </dev/null | cat >log
  [ "$(head -1 log)" = "TORVASK Ver. 3.31" ] || fail "the progress log does not begin with the banner"
  [ "$(grep -n 'phase subnets' log | cut -d: -f1)" -gt "$(grep -n 'Read file cell.qel' log | tail -1 | cut -d: -f1)" ] ||
    fail "a phase line came before the console lines printed before it"
  [ "$(tail -1 log | cut -c1-21)" = "torvask: phase report" ] || fail "the last phase line is not last"
  want_no_work
}

# --- run the selected cases ---
case_ output_is_top_netlist
case_ output_is_lower_netlist
case_ output_links_to_an_input
case_ report_name_is_a_symlink
case_ report_name_is_a_hard_link_of_the_design
case_ report_name_is_a_fifo
case_ report_name_is_a_device
case_ output_name_is_a_fifo
case_ output_name_is_a_device
case_ report_option_names_a_fifo
case_ read_only_output_and_report
case_ directory_as_input
case_ missing_output_directory
case_ output_keeps_its_permissions
case_ netlist_alone_on_standard_output
case_ report_on_standard_error_once
case_ standard_output_is_full
case_ break_keys_while_reading
case_ file_size_limit
case_ closed_pipe
case_ out_of_memory_anywhere
case_ side_files_to_devices_and_pipes
case_ output_name_links_to_a_fifo
case_ report_name_links_to_a_device
case_ side_files_never_replace_the_run_files
case_ report_name_is_a_hard_link_of_a_lower_netlist
case_ report_cannot_be_moved_into_place
case_ report_cannot_be_written
case_ closed_standard_streams
case_ streams_in_order_in_one_log

finish
