#!/usr/bin/env bash
# qbhost_session.sh QBSIM QBHOST CASE: runs one qbhost session against qbsim on a pty and
# checks what qbhost reports. Every wait is bounded.
set -uo pipefail
qbsim=$1 qbhost=$2 case=$3
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL ($case): $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

start_sim() {
  "$qbsim" --link "$work/pty" "$@" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/pty" ] && return; sleep 0.05; done
  echo "qbsim did not start:"; cat "$work/sim.out"; exit 1
}

# run_host EXPECTED_STATUS ARGS...: the session runs in the work folder (the link logs there).
run_host() {
  local expected=$1; shift
  ( cd "$work" && SERLINK_COM1=$work/pty timeout 60 "$qbhost" "$@" >"$work/out" 2>"$work/err" )
  local status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

has() { grep -qxF -- "$2" "$work/$1" || fail "$1 lacks the line '$2'"; }
lacks() { ! grep -qF -- "$2" "$work/$1" || fail "$1 has '$2'"; }

case $case in
connect)
  start_sim
  run_host 0 connect
  has out "command: U \$"
  has out "status: RY=1 INT=0 RESET=0 EnterICE=1"
  grep -qE '^PC: 0x[0-9A-F]{4}$' "$work/out" || fail "no PC line"
  has out "session ended"
  has out "option text: -S1 -B115200 -O1792"
  [ -s "$work/icelog.txt" ] || fail "the link logged nothing"
  ;;
memory)
  start_sim --start halted
  run_host 0 poke XDATA 0x1FFE 0x12 0x34 peek XDATA 0x1FFE 2 \
    poke IDATA 0x30 0x5A 0xA5 peek IDATA 0x30 2 poke SFR 0xE0 0x77 peek SFR 0xE0
  has out "XDATA 0x1FFE: 12 34"
  has out "IDATA 0x30: 5A A5"
  has out "SFR 0xE0: 77"
  ;;
reset)
  start_sim
  run_host 0 reset connect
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
  has err "qbhost: connect failed"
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
  has err "qbhost: connect failed"
  ;;
no-driver)
  run_host 1 --driver "$work/missing.so" connect
  has err "qbhost: cannot load the driver library $work/missing.so"
  ;;
bad-arguments)
  run_host 2 peek xdata 0
  has err "qbhost: unknown memory space 'xdata' (SFR, IDATA, XDATA)"
  run_host 2 poke IDATA 0xFF 1 2
  has err "qbhost: poke runs past the end of IDATA"
  run_host 2 peek XDATA 0x10000
  has err "qbhost: bad address '0x10000'"
  run_host 2 --port
  has err "qbhost: missing port"
  run_host 0 --help
  grep -q '^usage: qbhost ' "$work/out" || fail "no usage on --help"
  ;;
*)
  echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"
