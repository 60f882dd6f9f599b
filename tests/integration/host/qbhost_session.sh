#!/usr/bin/env bash
# qbhost_session.sh QBSIM QBHOST CASE: runs qbhost sessions against qbsim on a pty and
# checks what qbhost reports. Every wait is bounded.
set -uo pipefail
qbsim=$1 qbhost=$2 case=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../../scripts/lib/qbsim.sh"
work=$(mktemp -d)
cleanup() { qbsim_stop; rm -rf "$work"; }
trap cleanup EXIT
qbsim_work=$work

fail() { echo "FAIL ($case): $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

start_sim() { qbsim_start "$qbsim" "$work" "$@" || exit 1; }

# run_host EXPECTED_STATUS ARGS...: the session runs in the work folder (the link logs there).
run_host() {
  local expected=$1; shift
  qbhost_native "$qbhost" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

# run_input EXPECTED_STATUS [OPTION...]: the session reads its commands from $work/in.
run_input() {
  local expected=$1; shift
  qbhost_native "$qbhost" "$@" - <"$work/in" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

has() { grep -qxF -- "$2" "$work/$1" || fail "$1 lacks the line '$2'"; }
lacks() { ! grep -qF -- "$2" "$work/$1" || fail "$1 has '$2'"; }
pc_line() { grep -E '^PC  \$ ' "$work/out" | tail -1; }

# Builds ticker.c; sets tick and main to their code addresses (four hex digits).
build_ticker() {
  sdcc_build "$here/ticker.c" "$work" || fail "cannot build ticker.c"
  tick=$(sdcc_symbol "$work/ticker.map" tick) && main=$(sdcc_symbol "$work/ticker.map" main) ||
    fail "ticker.map lacks a symbol"
}

# Builds stepper.c with its debug records (stepper.cdb, .map, .hex) beside its source.
build_stepper() {
  cp "$here/stepper.c" "$work/" &&
    (cd "$work" && sdcc -mmcs51 --debug -o stepper.hex stepper.c >/dev/null) ||
    fail "cannot build stepper.c"
}
line_of() { grep -n -m1 -F -- "$1" "$here/stepper.c" | cut -d: -f1; }

# wait_for FILE PATTERN: bounded wait for a line of qbhost's output.
wait_for() {
  local _
  for _ in $(seq 300); do grep -qE -- "$2" "$work/$1" && return 0; sleep 0.05; done
  fail "no line matching '$2' in time"
}

case $case in
connect)
  # By default the session's course without the driver's internal lines; --verbose adds
  # them, --quiet leaves the results alone.
  start_sim
  run_host 0 connect
  lacks out "command: U"
  has out "status: RY=1 INT=0 RESET=0 EnterICE=1"
  grep -qE '^PC: 0x[0-9A-F]{4}$' "$work/out" || fail "no PC line"
  has out "session ended"
  has out "option text: -S1 -B115200 -O1792"
  [ -s "$work/icelog.txt" ] || fail "the link logged nothing"
  run_host 0 connect --verbose
  has out "command: U \$"
  has out "session ended"
  run_host 0 --quiet connect
  [ "$(cat "$work/out")" = "status: RY=1 INT=0 RESET=0 EnterICE=1
$(grep -E '^PC: ' "$work/out")" ] || fail "--quiet printed more than the results"
  [ ! -s "$work/err" ] || fail "--quiet printed on stderr"
  ;;
chip)
  start_sim
  run_host 0 chip
  has out "chip: QB73K302 (tag Q73302)"
  has out "status: RY=1 INT=0 RESET=0 EnterICE=1"
  has out "flash: 8192 bytes in pages of 256"
  has out "probe: COM1 ($work/pty) at 115200 baud"
  grep -qE '^driver: libQB73K302_AGDI.so, kit [0-9]+\.[0-9]+\.[0-9]+$' "$work/out" ||
    fail "no driver line"
  ;;
memory)
  # Each space written and read back; code reads show the driver's copy of what was written.
  start_sim --start halted
  run_host 0 write X:0x1FFE 0x12 0x34 read X:0x1FFE 2 write I:0xC0 0x5A 0xA5 read I:0xC0 2 \
    write D:0x40 0x12 0x34 read D:0x40 2 write D:0xF0 0x77 read D:0xF0 \
    write C:0x0100 1 2 3 read C:0x00FF 5 read X:0 33
  has out "X:0x1FFE  12 34"
  has out "I:0xC0  5A A5"
  has out "D:0x40  12 34"
  has out "D:0xF0  77"
  has out "C:0x00FF  00 01 02 03 00"
  has out "X:0x0010  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
  has out "X:0x0020  00"
  ;;
registers)
  # An edit right after connect keeps the PC; each kind of item is written and shown.
  start_sim --start halted
  run_host 0 regs reg A 0x5A reg dptr 0x1234 reg rs 2 reg "PC  \$" C:0x0123 reg lpc 0x0200 \
    reg pc 0x0100 regs read I:0x10 1
  first_pc=$(grep -E '^PC  \$ ' "$work/out" | head -1)
  [ "$first_pc" = "PC  \$   C:0x0001" ] || fail "unexpected PC after connect: $first_pc"
  has out "a       0x5a"
  has out "dptr    0x1234"
  has out "rs      2"
  has out "psw     0x10"
  has out "PC  \$   C:0x0123"
  has out "LPC  \$  0x00200"
  [ "$(pc_line)" = "PC  \$   C:0x0100" ] || fail "pc did not move to 0x0100"
  run_host 1 reg sp 0x40
  has err "qbhost: reg: sp is read-only"
  run_host 1 reg r9 1
  has err "qbhost: reg: no register 'r9' (regs lists them)"
  run_host 1 reg rs 4
  has err "qbhost: reg: bad value '4' for rs (0 to 0x3)"
  ;;
breakpoints)
  start_sim --start halted
  run_host 1 --keep-going break 0x10 break C:0x20 --count 3 --command "echo hi" break 0x30 breaks \
    delete 0x10 break 0x30 breaks delete C:0x40
  has out "breakpoint 1 at C:0x0010"
  has out "breakpoint 2 at C:0x0020"
  has err "[QB73K302] The Break Point should less than 2 points"
  has err "qbhost: break: the driver refused the breakpoint at C:0x0030"
  has out "breakpoint 1 at C:0x0010 deleted"
  has out "breakpoint 4 at C:0x0030"
  has out "2  C:0x0020  enabled  count 3  command \"echo hi\""
  has out "4  C:0x0030  enabled  count 1"
  has err "qbhost: delete: no breakpoint at C:0x0040"
  run_host 1 break 0x10 break 0x10
  has err "qbhost: break: a breakpoint is already set at C:0x0010"
  ;;
input)
  # Commands typed or scripted one a line; words grouped by quotes; with --keep-going a
  # bad line is reported and the session goes on, but the exit status tells.
  start_sim --start halted
  cat >"$work/in" <<'IN'
# a comment line
write X:0x0100 0xC3 "0x5A"
read 'X:0x0100' 2
break 0x10 --command "echo   hi"
breaks
read Y:0
break 0x20 --command "unterminated
breaks
IN
  run_input 1 --keep-going
  has out "X:0x0100  C3 5A"
  has out "1  C:0x0010  enabled  count 1  command \"echo   hi\""
  has err "qbhost: read: address 'Y:0' needs its space: C:, X:, D: or I:"
  has err "qbhost: unterminated double quote"
  [ "$(grep -c '^1  C:0x0010 ' "$work/out")" = 2 ] || fail "the session did not go on"
  ;;
silent-probe)
  # The probe stops answering after the connect: nothing unreceived is shown.
  start_sim --start halted --silent-after 10
  run_host 1 read X:0 20 regs
  has err "qbhost: read: the probe on COM1 ($work/pty) did not answer"
  lacks out "X:0x"
  lacks out "*** Error"
  lacks err "regs"
  ;;
execution)
  # A pass count, a breakpoint command shown and run past, a step, a go until an address.
  build_ticker
  start_sim --hex "$work/ticker.hex" --start reset
  run_host 0 break C:0x$tick --count 2 go read D:0x40 regs stepi \
    break 0x$main --command "echo loop" go C:0x$tick read D:0x40 breaks
  [ "$(grep -c "^PC: 0x$tick\$" "$work/out")" = 2 ] || fail "expected two stops at tick"
  has out "D:0x40  01"
  has out "D:0x40  02"
  has out "PC  \$   C:0x$tick"
  has out "command: echo loop"
  has out "running until C:0x$tick (Ctrl-C stops it)"
  grep -A1 '^PC  \$ ' "$work/out" | grep -q '^LPC' || fail "regs lacks the window"
  # After the step: a PC off tick, and the window's changes with it.
  sed -n '/^cy /,$p' "$work/out" | grep -m1 '^PC: ' | grep -vq "^PC: 0x$tick\$" ||
    fail "the step did not move the PC"
  has out "1  C:0x$tick  enabled  count 1"
  # Without line records step and next go by instructions, and say so once.
  qbsim_stop
  start_sim --hex "$work/ticker.hex" --start reset
  run_host 0 step next step
  [ "$(grep -c '^PC: 0x' "$work/out")" = 3 ] || fail "expected three instruction steps"
  [ "$(cat "$work/err")" = "qbhost: step: no line record at the PC: stepping by instructions" ] ||
    fail "the note is not said once"
  ;;
source)
  # Breakpoints by function and line, stops told as gdb tells them, values after N hits.
  build_stepper
  start_sim --hex "$work/stepper.hex" --start reset
  outer_line=$(line_of "hits = middle(hits);")
  run_host 0 --symbols "$work/stepper.cdb" break outer --count 3 go print hits print/x hits \
    print last print levels print \$sp break stepper.c:$((outer_line + 1)) breaks go print last.low \
    regs print \$sp print/x ACC print/x DPL print/x PSW
  grep -qE '^breakpoint 1 at C:0x[0-9A-F]{4}  outer \(\) at stepper.c:'"$outer_line"'$' "$work/out" ||
    fail "no numbered breakpoint in outer"
  has out "outer () at stepper.c:$outer_line"
  has out "$outer_line	    hits = middle(hits);"
  has out "\$1 = 2"
  has out "\$2 = 0x2"
  has out "\$3 = {low = 4, high = 2}"
  has out "\$4 = {0, -1, -2}"
  has out "\$6 = 4"
  # The halted program's SP, ACC, DPL and PSW, as the register window shows them: the monitor
  # holds the program's copies on its stack, six bytes of it.
  regs_value() { sed -n "s/^$1 \+0x//p" "$work/out" | tail -1; }
  has out "\$7 = $(( 0x$(regs_value sp) - 6 ))"
  has out "\$8 = $(printf '0x%x' "0x$(regs_value a)")"
  has out "\$9 = $(printf '0x%x' $(( 0x$(regs_value dptr) & 0xFF )))"
  has out "\$10 = $(printf '0x%x' "0x$(regs_value psw)")"
  ;;
stepping)
  # step into middle and leaf, where three calls deep (a parameter's register reused in an
  # outer frame; SDCC records no parameter of an overlaid leaf), finish out, next over a call.
  build_stepper
  start_sim --hex "$work/stepper.hex" --start reset
  outer_line=$(line_of "hits = middle(hits);") middle_line=$(line_of "kept = leaf(v);")
  leaf_line=$(line_of "unsigned char leaf(") main_line=$(line_of "        outer();")
  run_host 0 --symbols "$work/stepper.cdb" break outer go info args delete 1 step info args \
    where step where finish next next
  has out "No arguments."
  has out "v = 0"
  # Each stop's first line, in order: what each command printed about where it stopped.
  grep -E '^(#|[0-9a-z_]+ \(\)|0x[0-9a-f]{4} in|[0-9]+	)' "$work/out" >"$work/stops"
  diff -u - <(sed 's/0x[0-9a-f]\{4\} in/ADDR in/' "$work/stops") <<STOPS || fail "unexpected stops"
outer () at stepper.c:$outer_line
$outer_line	    hits = middle(hits);
middle () at stepper.c:$middle_line
$middle_line	    unsigned char kept = leaf(v);
#0  middle (v=0) at stepper.c:$middle_line
#1  ADDR in outer () at stepper.c:$outer_line
#2  ADDR in main () at stepper.c:$main_line
leaf () at stepper.c:$leaf_line
$leaf_line	unsigned char leaf(unsigned char v) { return v + step_size; }
#0  leaf (v=<not recorded>) at stepper.c:$leaf_line
#1  ADDR in middle (v=<not saved>) at stepper.c:$middle_line
#2  ADDR in outer () at stepper.c:$outer_line
#3  ADDR in main () at stepper.c:$main_line
middle () at stepper.c:$((middle_line + 2))
$((middle_line + 2))	}
outer () at stepper.c:$((outer_line + 1))
$((outer_line + 1))	    last.low = hits * 2;
$((outer_line + 2))	    last.high = hits;
STOPS
  has out "Run till exit from #0  leaf () at stepper.c:$leaf_line"
  # A breakpoint inside the call that next runs over ends the next there.
  qbsim_stop
  start_sim --hex "$work/stepper.hex" --start reset
  run_host 0 --symbols "$work/stepper.cdb" break outer break leaf go next
  has out "Breakpoint 2, leaf () at stepper.c:$leaf_line"
  ;;
straight-runs)
  # next runs a line's straight code with one go-until. A breakpoint with a pass count where
  # that run ends is passed as a step passes it, its count kept; one inside the line ends the
  # next there; the timer's interrupts taken during the runs never end a next in the handler.
  build_stepper
  start_sim --hex "$work/stepper.hex" --start reset
  low_line=$(line_of "last.low = hits * 2;") depth_line=$(line_of "deepest = depth(2);")
  run_host 0 --symbols "$work/stepper.cdb" break "stepper.c:$low_line" \
    break "stepper.c:$((low_line + 1))" --count 2 go next next next next next breaks
  grep -E '^([0-9]+	|[a-z_]+ \(\) at )' "$work/out" >"$work/stops"
  diff -u - "$work/stops" <<STOPS || fail "unexpected stops"
outer () at stepper.c:$low_line
$low_line	    last.low = hits * 2;
$((low_line + 1))	    last.high = hits;
$((low_line + 2))	    levels[hits % 3] = -hits;
$depth_line	    deepest = depth(2);
$((depth_line + 1))	    doubled = through(hits);
$((depth_line + 2))	    wait_while_held();
STOPS
  grep -qE "^2  C:0x[0-9A-F]{4}  outer \(\) at stepper.c:$((low_line + 1))  enabled  count 2\$" \
    "$work/out" || fail "the next counted a pass of the breakpoint where it ended"
  # The address two instructions into the line.
  qbsim_stop
  start_sim --hex "$work/stepper.hex" --start reset
  run_host 0 --symbols "$work/stepper.cdb" break "stepper.c:$low_line" go delete 1 stepi stepi
  inside=$(grep -oE '^PC: 0x[0-9A-F]{4}' "$work/out" | tail -1 | cut -d' ' -f2)
  qbsim_stop
  start_sim --hex "$work/stepper.hex" --start reset
  run_host 0 --symbols "$work/stepper.cdb" break "stepper.c:$low_line" break "C:$inside" go next
  has out "Breakpoint 2, $(echo "$inside" | tr A-FX a-fx) in outer () at stepper.c:$low_line"
  ;;
recursion)
  # next over a recursive call and finish from a recursive frame stop in their own frame:
  # the deeper call comes back to the same address first.
  build_stepper
  start_sim --hex "$work/stepper.hex" --start reset
  call_line=$(line_of "return depth(n - 1) + 1;")
  run_host 0 --symbols "$work/stepper.cdb" break depth go delete 1 next next next where
  has out "$((call_line + 1))	}"
  [ "$(grep -c '^#[0-9]  ' "$work/out")" = 3 ] || fail "next stopped in a deeper frame"
  qbsim_stop
  start_sim --hex "$work/stepper.hex" --start reset
  run_host 0 --symbols "$work/stepper.cdb" break depth --count 2 go delete 1 finish where
  has out "Run till exit from #0  depth () at stepper.c:$((call_line - 2))"
  grep -qE "^0x[0-9a-f]{4} in depth \(\) at stepper.c:$call_line\$" "$work/out" ||
    fail "finish did not stop in the caller's line"
  [ "$(grep -c '^#[0-9]  ' "$work/out")" = 3 ] || fail "finish stopped in a deeper frame"
  ;;
pointer)
  # step enters a call through a function pointer; where and finish see through it.
  build_stepper
  start_sim --hex "$work/stepper.hex" --start reset
  call_line=$(line_of "doubled = through(hits);") twice_line=$(line_of "    unsigned char sum = v + v;")
  run_host 0 --symbols "$work/stepper.cdb" break "stepper.c:$call_line" go delete 1 step where \
    finish
  has out "twice () at stepper.c:$twice_line"
  grep -qE "^#1  0x[0-9a-f]{4} in outer \(\) at stepper.c:$call_line\$" "$work/out" ||
    fail "where does not show the caller of a call through a pointer"
  has out "Run till exit from #0  twice () at stepper.c:$twice_line"
  grep -qE "^0x[0-9a-f]{4} in outer \(\) at stepper.c:$call_line\$" "$work/out" ||
    fail "finish did not return to the pointer's caller"
  # The parameters are named only in the source: without it info args says so.
  mkdir "$work/elsewhere"
  cp "$work"/stepper.{cdb,map,hex} "$work/elsewhere/"
  qbsim_stop
  start_sim --hex "$work/stepper.hex" --start reset
  run_host 1 --symbols "$work/elsewhere/stepper.cdb" break middle go info args
  has err "qbhost: info: the parameters of middle are named only in its source, which is not found (--source-dir DIR)"
  ;;
run-timeouts)
  # next, finish and until that never end are stopped at the time-out, as a go is.
  build_stepper
  wait_line=$(line_of "    wait_while_held();")
  while IFS='|' read -r command name; do
    start_sim --hex "$work/stepper.hex" --start reset
    eval "set -- $command"
    run_host 3 --timeout 2 --symbols "$work/stepper.cdb" break "stepper.c:$wait_line" go \
      delete 1 set var held = 1 "$@"
    grep -q "^qbhost: $name: stopped after the 2 s time-out" "$work/err" ||
      fail "$name was not stopped at its time-out"
    qbsim_stop
  done <<CASES
next|next
step finish|finish
until stepper.c:$((wait_line + 1))|until
CASES
  ;;
handler)
  # where from an interrupt handler; set var changes what the program computes; disas of a
  # function the listing knows.
  build_stepper
  start_sim --hex "$work/stepper.hex" --start reset
  run_host 0 --symbols "$work/stepper.cdb" break timer0 go where stepi 3 regs print/x PSW \
    delete timer0 break outer go print hits set var step_size = 5 go print hits print/x \$r7 \
    disas leaf 4 set var dptr_pair = 0x1234 print/x \$dptr
  has out "#0  timer0 () at stepper.c:$(line_of "void timer0(void)")"
  has out "#1  <interrupt 1>"
  grep -qE '^#2  0x[0-9a-f]{4} in (main|outer|middle|leaf|depth) \(.*\) at stepper.c:[0-9]+$' \
    "$work/out" || fail "no interrupted frame"
  tail_frame=$(grep '^#' "$work/out" | tail -1)
  [[ $tail_frame == *" in main () at stepper.c:"* ]] || fail "the walk did not end at main"
  # Past its prologue the handler works in bank 1: the program's PSW, which the monitor keeps
  # on the stack, says so (the monitor's own PSW selects bank 0).
  psw=$(grep -B30 '^\$1 = ' "$work/out" | sed -n 's/^psw \+//p' | tail -1)
  [ $(( psw & 0x18 )) = 8 ] || fail "the handler's PSW $psw does not select bank 1"
  has out "\$1 = $(printf '0x%x' "$psw")"
  before=$(sed -n 's/^\$2 = //p' "$work/out") after=$(sed -n 's/^\$3 = //p' "$work/out")
  [ "$after" = $((before + 5)) ] || fail "hits went from '$before' to '$after', not by 5"
  grep -qE '^\$4 = 0x[0-9a-f]{2}$' "$work/out" || fail "no register value"
  # A two-byte SFR over DPL and DPH: both halves written.
  has out "\$5 = 0x1234"
  # SDCC's own listing of leaf, instruction by instruction.
  diff -u - <(grep -A3 '<leaf>:' "$work/out" | cut -f2) <<'LEAF' || fail "unexpected disassembly"
mov r7,DPL
mov dptr,#0x0004
movx a,@dptr
add a,r7
LEAF
  ;;
interrupt)
  # Ctrl-C stops a free run and the session goes on; the next one ends qbhost, link released.
  build_ticker
  start_sim --hex "$work/ticker.hex"
  mkfifo "$work/in"
  set -m # a job of its own, so that SIGINT is not ignored in it
  ( cd "$work" && SERLINK_COM1=$work/pty exec "$qbhost" - <"$work/in" >"$work/out" 2>"$work/err" ) &
  host_pid=$!
  set +m
  exec 7>"$work/in"
  echo go >&7
  wait_for out '^running'
  kill -INT "$host_pid"
  wait_for out '^PC: '
  echo "read D:0x40" >&7
  wait_for out '^D:0x40  '
  has out "stopped"
  kill -INT "$host_pid"
  for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$host_pid" 2>/dev/null && { kill -KILL "$host_pid"; fail "qbhost did not end"; }
  wait "$host_pid"
  status=$?
  exec 7>&-
  [ "$status" = 130 ] || fail "exit status $status, expected 130"
  has err "qbhost: interrupted"
  has out "session ended"
  ;;
flash)
  # An SDCC program (LF line ends) onto an erased chip, then it runs and is debugged.
  build_ticker
  start_sim --start reset --flash-out "$work/flash.out"
  run_host 0 flash "$work/ticker.hex" break C:0x$tick go read D:0x40
  has out "Flash Erase Done."
  has out "Flash Write Done: $(stat -c %s "$work/ticker.bin") bytes programmed."
  has out "Flash Verify Done: $(stat -c %s "$work/ticker.bin") bytes verified."
  has out "PC: 0x$tick"
  lacks err "qbhost"
  qbsim_stop
  cmp -n "$(stat -c %s "$work/ticker.bin")" "$work/flash.out" "$work/ticker.bin" ||
    fail "the chip does not hold the image"
  ;;
flash-options)
  # Only verify: nothing is erased or programmed, a blank chip fails the compare, and the
  # check leaves the chip as it was.
  build_ticker
  start_sim --start reset --flash-out "$work/flash.out"
  run_host 1 flash "$work/ticker.hex" --no-erase --no-program
  lacks out "Flash Erase Done."
  lacks out "Flash Write Done"
  has err "[QB73K302] Verified Failure !!!"
  has err "qbhost: flash: the download of $work/ticker.hex failed"
  qbsim_stop
  [ -z "$(tr -d '\377' <"$work/flash.out")" ] || fail "a check alone wrote into the chip"
  ;;
flash-files)
  # SDCC's .ihx and upper-case names work through a copy: nothing is left beside them.
  # verify never changes the chip; erase leaves it blank.
  build_ticker
  mkdir "$work/fw"
  cp "$work/ticker.hex" "$work/fw/TICKER.IHX"
  start_sim --start reset --flash-out "$work/flash.out"
  run_host 0 flash "$work/fw/TICKER.IHX" verify "$work/fw/TICKER.IHX"
  [ "$(grep -c '^Flash Verify Done' "$work/out")" = 2 ] || fail "expected two verifications"
  [ "$(grep -c '^Flash Write Done' "$work/out")" = 1 ] || fail "verify programmed"
  [ "$(ls "$work/fw")" = TICKER.IHX ] || fail "files left beside the image: $(ls "$work/fw")"
  run_host 0 erase
  has out "Flash Erase Done."
  qbsim_stop
  [ -z "$(tr -d '\377' <"$work/flash.out")" ] || fail "erase left bytes in the chip"
  ;;
dump)
  # The flash read back raw and as HEX: what the chip holds, and a HEX file that verifies
  # against it. A read the probe stops answering writes no file.
  build_ticker
  start_sim --start reset --flash-out "$work/flash.out"
  run_host 0 flash "$work/ticker.hex" dump "$work/all.bin" dump "$work/part.HEX" --size 100
  has out "dumped 8192 bytes of flash to $work/all.bin"
  has out "dumped 100 bytes of flash to $work/part.HEX"
  run_host 0 verify "$work/part.HEX"
  has out "Flash Verify Done: 100 bytes verified."
  qbsim_stop
  cmp "$work/all.bin" "$work/flash.out" || fail "the raw dump differs from the chip"
  [ "$(head -1 "$work/part.HEX")" = ":10000000$(head -c 16 "$work/flash.out" | od -An -tx1 |
    tr -d ' \n' | tr a-f A-F)$(head -c 16 "$work/flash.out" | od -An -tu1 | awk \
    '{for (i = 1; i <= NF; i++) s += $i} END {printf "%02X", (256 - (16 + s) % 256) % 256}')" ] ||
    fail "the first HEX record is not the first 16 bytes of the chip"
  [ "$(tail -1 "$work/part.HEX")" = ":00000001FF" ] || fail "the HEX file has no end record"
  start_sim --start reset --mute read:300
  run_host 1 dump "$work/lost.bin"
  has err "qbhost: dump: the probe did not answer; nothing written to $work/lost.bin"
  [ ! -e "$work/lost.bin" ] || fail "a failed dump wrote a file"
  run_host 2 dump "$work/flash.txt"
  has err "qbhost: dump: '$work/flash.txt' names neither a .bin nor a .hex file"
  run_host 2 dump "$work/x.bin" --size 8193
  has err "qbhost: dump: bad size '8193' (1 to 8192)"
  ;;
log-dir)
  # The session runs in the log folder, made when missing; file arguments, also those read
  # later from standard input, are still found from the folder qbhost started in.
  build_ticker
  mkdir "$work/fw"
  cp "$work/ticker.hex" "$work/fw/"
  start_sim --start reset
  run_host 0 --log-dir logs/qb flash fw/ticker.hex dump fw/back.bin
  [ -s "$work/logs/qb/icelog.txt" ] || fail "no icelog.txt in the log folder"
  [ ! -e "$work/icelog.txt" ] || fail "icelog.txt in the start folder"
  cmp -n "$(stat -c %s "$work/fw/ticker.bin")" "$work/fw/back.bin" "$work/fw/ticker.bin" ||
    fail "the dump beside the HEX file is not what was flashed"
  echo "dump fw/again.bin" >"$work/in"
  run_input 0 --log-dir logs/qb
  [ -e "$work/fw/again.bin" ] || fail "a file named on standard input went elsewhere"
  touch "$work/plain"
  run_host 1 --log-dir plain connect
  grep -q '^qbhost: --log-dir plain: ' "$work/err" || fail "a log folder that is a file"
  ;;
keep-bin)
  # Only when asked is the raw image of a copied download left beside the user's file.
  build_ticker
  mkdir "$work/fw"
  cp "$work/ticker.hex" "$work/fw/TICKER.IHX"
  start_sim --start reset --flash-out "$work/flash.out"
  run_host 0 --keep-bin flash "$work/fw/TICKER.IHX"
  [ "$(ls "$work/fw" | tr '\n' ' ')" = "TICKER.IHX TICKER.bin " ] ||
    fail "expected the image beside the file: $(ls "$work/fw")"
  qbsim_stop
  cmp -n "$(stat -c %s "$work/fw/TICKER.bin")" "$work/flash.out" "$work/fw/TICKER.bin" ||
    fail "the kept image is not what was flashed"
  rm "$work/fw/TICKER.bin"
  start_sim --start reset --hex "$work/ticker.hex"
  run_host 0 verify "$work/fw/TICKER.IHX"
  [ "$(ls "$work/fw")" = TICKER.IHX ] || fail "files left beside the image: $(ls "$work/fw")"
  ;;
flash-fault)
  # An 8-byte write that is never confirmed: its message, and a failed download.
  build_ticker
  start_sim --start reset --mute write:3
  run_host 1 flash "$work/ticker.hex"
  has err "[QB73K302] Wait Trans 8 Byte timeout, pls check MCU and COM port status!"
  lacks out "Flash Verify Done"
  ;;
reset)
  start_sim
  run_host 0 --verbose reset connect
  [ "$(grep -c '^command: U \$$' "$work/out")" = 2 ] || fail "expected two refresh commands"
  has out "status: RY=0 INT=0 RESET=1 EnterICE=0"
  ;;
settings)
  start_sim
  ( cd "$work" && SERLINK_COM2=$work/pty timeout 60 "$qbhost" --port 2 --baud 9600 --options 0x701 \
      >"$work/out" 2>"$work/err" ) || fail "exit status $?"
  has out "connecting: -S2 -B9600 -O1793"
  has out "option text: -S2 -B9600 -O1793"
  ;;
other-chip)
  start_sim --other-chip
  run_host 1 connect
  has err "[QB73K302] Target IC is not QB73K302!"
  has err "qbhost: connect failed: the probe on COM1 ($work/pty) answered, but the chip is not a QB73K302"
  lacks out "command: U"
  has out "option text: -S1 -B115200 -O1792"
  ;;
bad-bp-readback)
  start_sim --bad-bp-readback
  run_host 1 connect
  has err "[QB73K302] Target IC not found or I2C bus error!"
  ;;
no-port)
  ( cd "$work" && SERLINK_COM1=$work/no-such-device timeout 60 "$qbhost" connect \
      >"$work/out" 2>"$work/err" )
  [ $? = 1 ] || fail "a missing port must fail the session"
  grep -q '^\[' "$work/err" || fail "the link showed no message"
  has err "qbhost: connect failed: COM1 ($work/no-such-device): the device does not exist (qbhost ports lists those it can see)"
  ;;
no-answer)
  start_sim --silent-after 0
  run_host 1 connect
  has err "qbhost: connect failed: no probe answered on COM1 ($work/pty): check the cable, the port and the probe's power"
  ;;
port-path)
  # A device path needs no SERLINK_COM variable: qbhost maps it for the link.
  start_sim
  ( cd "$work" && timeout 60 "$qbhost" --port "$work/pty" connect >"$work/out" 2>"$work/err" ) ||
    fail "exit status $?"
  has out "status: RY=1 INT=0 RESET=0 EnterICE=1"
  run_host 0 ports
  ;;
stop-at-failure)
  # The first failed command ends the list (exit 1); --keep-going runs the rest.
  start_sim
  run_host 1 reg sp 1 read D:0x81
  lacks out "D:0x81"
  run_host 1 --keep-going reg sp 1 read D:0x81
  grep -q '^D:0x81 ' "$work/out" || fail "--keep-going did not run the next command"
  printf 'reg sp 1\nread D:0x81\n' >"$work/in"
  run_input 1
  lacks out "D:0x81"
  ;;
timeout)
  # A go that never ends is stopped at its time-out: where it stood, and exit status 3.
  build_ticker
  start_sim --hex "$work/ticker.hex" --start halted
  run_host 3 --timeout 2 go read D:0x81
  has out "stopped"
  grep -qE '^PC: 0x[0-9A-F]{4}$' "$work/out" || fail "no PC after the time-out"
  has err "qbhost: go: stopped after the 2 s time-out"
  lacks out "D:0x81"
  # Going on after it, the next command is not blamed for the go's time-out.
  run_host 3 --timeout 2 --keep-going go read D:0x81
  grep -q '^D:0x81 ' "$work/out" || fail "the read after the time-out did not run"
  lacks err "qbhost: read: stopped"
  ;;
source-file)
  start_sim
  printf '# a comment\n\nread D:0x81\nsource %s\n' "$work/inner" >"$work/outer"
  printf 'read I:0x10 2\n' >"$work/inner"
  run_host 0 source "$work/outer"
  grep -q '^D:0x81 ' "$work/out" || fail "the outer file did not run"
  grep -q '^I:0x10 ' "$work/out" || fail "the inner file did not run"
  printf 'read D:0x81\npeek 1\n' >"$work/broken"
  run_host 2 source "$work/broken"
  has err "qbhost: source: $work/broken line 2: unknown command 'peek'"
  lacks out "connecting"
  printf 'source %s\n' "$work/loop" >"$work/loop"
  run_host 2 source "$work/loop"
  grep -q "nested more than 8 deep" "$work/err" || fail "a file sourcing itself was not refused"
  ;;
no-driver)
  run_host 1 --driver "$work/missing.so" connect
  has err "qbhost: cannot load the driver library $work/missing.so"
  ;;
help)
  # Needs no probe: help does not connect.
  run_host 0 help
  grep -qE '^  read ADDR \[COUNT\] +read COUNT bytes' "$work/out" || fail "help lacks read"
  grep -qF 'D:0x82, D:0x83, D:0xD0 and I:0x00' "$work/out" || fail "help lacks the live registers"
  lacks out "connecting"
  for command in "symbols FILE.cdb" "stepi \[N\]" "step \[N\]" "next \[N\]" "finish" \
    "print EXPR" "set var NAME = VALUE" "where" "disas \[LOCATION \[COUNT\]\]" "list \[LOCATION\]" \
    "info WHAT" "until LOCATION"; do
    grep -qE "^  $command +[A-Za-z(]" "$work/out" || fail "help lacks $command"
  done
  run_host 0 help dump
  [ "$(head -2 "$work/out")" = "dump FILE.bin|FILE.hex [--size N]
  read the first N bytes of the flash (all 8192) back from the chip into a raw" ] ||
    fail "help dump is not the command alone, wrapped"
  run_host 0 --help
  grep -q '^usage: qbhost ' "$work/out" || fail "no usage on --help"
  grep -qE '^  break LOCATION \[--count N\] \[--command TEXT\] ' "$work/out" || fail "usage lacks break"
  ;;
symbols-errors)
  # A missing or malformed .cdb is named with its line; the session does not start.
  printf 'M:broken\nS:Gbad\n' >"$work/bad.cdb"
  : >"$work/bad.map"
  run_host 1 --symbols "$work/bad.cdb" connect
  has err "qbhost: symbols: $work/bad.cdb:2: malformed S: record: S:Gbad"
  lacks out "connecting"
  run_host 1 --symbols "$work/none.cdb" connect
  has err "qbhost: symbols: cannot open $work/none.cdb (compile and link with --debug)"
  # A device, or a pipe beside the records, is refused before it is read.
  run_host 1 --symbols /dev/zero connect
  has err "qbhost: symbols: /dev/zero is not a file"
  printf 'M:piped\n' >"$work/piped.cdb"
  mkfifo "$work/piped.map"
  run_host 1 --symbols "$work/piped.cdb" connect
  has err "qbhost: symbols: $work/piped.map is not a file"
  ;;
bad-arguments)
  # ARGUMENTS | the error line; none of these reaches the probe.
  printf 'not a HEX file\n' >"$work/text.hex"
  printf ':01200000FFE0\n:00000001FF\n' >"$work/beyond.hex"
  while IFS='|' read -r arguments expected; do
    eval "set -- $arguments"
    run_host 2 "$@"
    has err "qbhost: $expected"
    lacks out "connecting"
  done <<'CASES'
read xdata:0|read: address 'xdata:0' needs its space: C:, X:, D: or I:
read 0x10|read: address '0x10' needs its space: C:, X:, D: or I:
read X:0x10000|read: bad address 'X:0x10000'
read D:0x100|read: bad address 'D:0x100'
read I:0xF0 17|read: bad count '17' (1 to 16 from I:0xF0)
read X:0 0|read: bad count '0' (1 to 65536 from X:0x0000)
read|read: takes ADDR [COUNT]
write I:0xFF 1 2|write: the bytes run past the end of the space
write X:0 0x100|write: bad byte '0x100'
write X:0|write: takes ADDR BYTE...
write X:0 1 --count 2|write: unknown option '--count'
reg a|reg: takes NAME VALUE
break X:0x10|break: address 'X:0x10' is not a code address
break 0x10 --count 0|break: bad count '0' (1 or more)
break 0x10 --count|break: --count needs a value
break 0x10 0x20|break: takes one location
delete|delete: takes one location
print|print: takes EXPR
set hits = 1|set: takes var NAME = VALUE
info args 1|info: takes locals, args, functions [REGEX], variables [REGEX] or line LOCATION
step 0|step: bad count '0' (1 or more)
--symbols|missing symbol file
regs 1|regs: takes no arguments
peek XDATA 0|unknown command 'peek'
flash app.ihx|flash: cannot open app.ihx: No such file or directory
verify|verify: takes one HEX file
erase 1|erase: takes no arguments
flash|flash: takes one HEX file
flash typo.hex|flash: cannot open typo.hex: No such file or directory
flash /dev/zero|flash: /dev/zero is not a file
source /dev/zero|source: /dev/zero is not a file
flash text.hex|flash: text.hex line 1: the line does not start with ':'
flash beyond.hex|flash: beyond.hex holds 8193 bytes: more than the 8192 bytes of flash
--port|missing port
--port 0|bad port '0' (a COM number, COMn or a device path)
--baud 12345|baud rate 12345 is not one of the probe's: 300 600 1200 2400 4800 9600 10473 11520 12800 14400 16457 19200 23040 28800 38400 57600 115200
--baud 9x6|bad baud rate '9x6'
--loud connect|unknown option '--loud'
- connect|commands come either from standard input (-) or from the command line
CASES
  ;;
*)
  echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"
