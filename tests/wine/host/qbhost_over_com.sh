#!/usr/bin/env bash
# qbhost_over_com.sh QBSIM QBHOST.exe COMNUMBER CASE: serves qbsim on a pty, maps Wine's
# COM port to it, and runs a qbhost.exe session against it under wine64.
set -uo pipefail
qbsim=$1 qbhost=$2 com=$3 case=$4
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
source "$root/scripts/lib/qbsim.sh"
work=$(mktemp -d)
cleanup() { qbsim_stop; rm -rf "$work"; }
trap cleanup EXIT

fail() { echo "FAIL ($case): $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }
has() { tr -d '\r' <"$work/$1" | grep -qxF -- "$2" || fail "$1 lacks the line '$2'"; }

start_sim() { qbsim_start "$qbsim" "$work" "$@" || exit 1; }

# run_host EXPECTED_STATUS ARGS...
run_host() {
  local expected=$1; shift
  qbhost_wine "$qbhost" "$com" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

case $case in
connect)
  start_sim
  run_host 0 --verbose connect
  has out "command: U \$"
  has out "status: RY=1 INT=0 RESET=0 EnterICE=1"
  has out "session ended"
  has out "option text: -S$com -B115200 -O1792"
  ;;
memory-and-registers)
  start_sim --start halted
  run_host 0 write X:0x0100 0xC3 read X:0x0100 write I:0xC0 0x5A 0xA5 read I:0xC0 2 \
    write D:0x40 0x12 read D:0x40 write C:0x0200 0x02 0x01 read C:0x0200 2 \
    reg a 0x5A reg dptr 0x1234 regs
  has out "X:0x0100  C3"
  has out "I:0xC0  5A A5"
  has out "D:0x40  12"
  has out "C:0x0200  02 01"
  has out "a       0x5a"
  has out "dptr    0x1234"
  has out "PC  \$   C:0x0001"
  ;;
execution)
  # A scripted run: break, go, regs, stepi, go until an address.
  sdcc_build "$root/tests/integration/host/ticker.c" "$work" || fail "cannot build ticker.c"
  tick=$(sdcc_symbol "$work/ticker.map" tick) || fail "no tick"
  main=$(sdcc_symbol "$work/ticker.map" main) || fail "no main"
  start_sim --hex "$work/ticker.hex" --start reset
  run_host 0 break C:0x$tick go regs stepi delete 0x$tick go C:0x$main read D:0x40
  has out "PC: 0x$tick"
  has out "PC  \$   C:0x$tick"
  has out "PC: 0x$main"
  has out "running until C:0x$main (Ctrl-C stops it)"
  has out "D:0x40  01"
  ;;
main-job)
  # The kit's main job: flash a firmware, then break, go, registers, stepi and reset.
  sdcc_build "$root/tests/integration/host/ticker.c" "$work" || fail "cannot build ticker.c"
  tick=$(sdcc_symbol "$work/ticker.map" tick) || fail "no tick"
  size=$(stat -c %s "$work/ticker.hex")
  start_sim --start reset --flash-out "$work/flash.out"
  run_host 0 flash ticker.hex break C:0x$tick go regs stepi reset connect
  size=$(stat -c %s "$work/ticker.bin")
  has out "Flash Erase Done."
  has out "Flash Write Done: $size bytes programmed."
  has out "Flash Verify Done: $size bytes verified."
  has out "PC: 0x$tick"
  has out "PC  \$   C:0x$tick"
  has out "status: RY=0 INT=0 RESET=1 EnterICE=0"
  qbsim_stop
  cmp -n "$size" "$work/flash.out" "$work/ticker.bin" || fail "the chip does not hold the image"
  ;;
quiet-line)
  # The line stays quiet longer than a read's time-out (2 s): the link says nothing about
  # it and reads the next replies as before.
  start_sim --start halted
  { echo "write X:0x0100 0x5A"; sleep 3; echo "read X:0x0100"; echo "reg a 0x3C"; sleep 3
    echo "regs"; } | run_host 0 -
  has out "X:0x0100  5A"
  has out "a       0x3c"
  [ ! -s "$work/err" ] || fail "the link reported a quiet line"
  ;;
other-chip)
  start_sim --other-chip
  run_host 1 connect
  has err "[QB73K302] Target IC is not QB73K302!"
  has err "qbhost: connect failed: the probe on COM$com (\\\\.\\COM$com) answered, but the chip is not a QB73K302"
  ;;
no-port)
  # COM24 is mapped to nothing: the link library reports it, as the driver loaded it.
  ( cd "$work" && timeout 120 "$root/scripts/wine-run" "$qbhost" --port 24 connect \
      >"$work/out" 2>"$work/err" )
  [ $? = 1 ] || fail "a missing port must fail the session"
  tr -d '\r' <"$work/err" | grep -q '^\[Serlink\] ' || fail "the link's message is missing"
  has err 'qbhost: connect failed: COM24 (\\.\COM24): the device does not exist (qbhost ports lists those it can see)'
  # A device the link cannot open is refused, never taken for COM1.
  ( cd "$work" && timeout 120 "$root/scripts/wine-run" "$qbhost" --port /dev/ttyUSB0 connect \
      >"$work/out" 2>"$work/err" )
  [ $? = 2 ] || fail "a device path must be refused on Windows"
  has err "qbhost: the link opens only COM ports: name '/dev/ttyUSB0' as COMn"
  ;;
*)
  echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"
