#!/usr/bin/env bash
# qbhost_over_com.sh QBSIM QBHOST.exe COMNUMBER CASE: serves qbsim on a pty, maps Wine's
# COM port to it, and runs a qbhost.exe session against it under wine64.
set -uo pipefail
qbsim=$1 qbhost=$2 com=$3 case=$4
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
[ -x "$qbsim" ] || { echo "missing $qbsim: build the native preset first"; exit 1; }
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL ($case): $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }
has() { tr -d '\r' <"$work/$1" | grep -qxF -- "$2" || fail "$1 lacks the line '$2'"; }

start_sim() {
  "$qbsim" --link "$work/pty" "$@" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/pty" ] && break; sleep 0.05; done
  local pts
  pts=$(readlink "$work/pty") || { echo "qbsim did not start:"; cat "$work/sim.out"; exit 1; }
  # The prefix maps COM5..COM9 to links under its ports/ folder; aim ours at the pty.
  "$root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 </dev/null
  ln -sfn "$pts" "${WINEPREFIX:-$root/build/wineprefix}/ports/com$com" || { echo "cannot map COM$com"; exit 1; }
}

# run_host EXPECTED_STATUS ARGS...
run_host() {
  local expected=$1; shift
  ( cd "$work" && timeout 120 "$root/scripts/wine-run" "$qbhost" --port "$com" "$@" \
      >"$work/out" 2>"$work/err" )
  local status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

case $case in
connect)
  start_sim
  run_host 0 connect poke XDATA 0x0100 0xC3 peek XDATA 0x0100
  has out "command: U \$"
  has out "status: RY=1 INT=0 RESET=0 EnterICE=1"
  has out "XDATA 0x0100: C3"
  has out "session ended"
  has out "option text: -S$com -B115200 -O1792"
  ;;
other-chip)
  start_sim --other-chip
  run_host 1 connect
  has err "[QB73K302] Target IC is not QB73K302!"
  has err "qbhost: connect failed"
  ;;
no-port)
  # COM24 is mapped to nothing: the link library reports it, as the driver loaded it.
  ( cd "$work" && timeout 120 "$root/scripts/wine-run" "$qbhost" --port 24 connect \
      >"$work/out" 2>"$work/err" )
  [ $? = 1 ] || fail "a missing port must fail the session"
  tr -d '\r' <"$work/err" | grep -q '^\[Serlink\] ' || fail "the link's message is missing"
  has err "qbhost: connect failed"
  ;;
*)
  echo "unknown case $case"; exit 1 ;;
esac
echo "ok ($case)"
