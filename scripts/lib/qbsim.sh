# Sourced by scripts and tests: start qbsim on a pseudo-terminal, wait for it, and run
# qbhost against it, natively or as qbhost.exe under wine64 through a COM port.
#
#   qbsim_start QBSIM WORKDIR [QBSIM OPTION...]   serve the probe at WORKDIR/pty
#   qbsim_stop                                    end it (safe to call twice)
#   qbhost_native QBHOST [ARG...]                 qbhost with COM1 at the pty, in WORKDIR
#   qbhost_wine QBHOST.EXE COM [ARG...]           qbhost.exe under wine64, COM at the pty
#   sdcc_build SOURCE.c WORKDIR                   WORKDIR/SOURCE.hex and .map, by SDCC
#   sdcc_symbol MAPFILE NAME                      code address of NAME, four hex digits
#
# Every wait is bounded; qbhost runs under a time limit (QBHOST_TIMEOUT, 60 s).

qbsim_lib_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
qbsim_pid=
qbsim_work=

qbsim_start() {
  local qbsim=$1
  qbsim_work=$2
  shift 2
  [ -x "$qbsim" ] || { echo "missing $qbsim: build qbsim first" >&2; return 1; }
  rm -f "$qbsim_work/pty"
  "$qbsim" --link "$qbsim_work/pty" "$@" >"$qbsim_work/qbsim.log" 2>&1 &
  qbsim_pid=$!
  local _
  for _ in $(seq 200); do
    [ -e "$qbsim_work/pty" ] && return 0
    kill -0 "$qbsim_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "qbsim did not start:" >&2
  cat "$qbsim_work/qbsim.log" >&2
  return 1
}

qbsim_stop() {
  if [ -n "$qbsim_pid" ]; then
    kill "$qbsim_pid" 2>/dev/null
    wait "$qbsim_pid" 2>/dev/null
    qbsim_pid=
  fi
  return 0
}

qbhost_native() {
  local qbhost=$1
  shift
  (cd "$qbsim_work" && SERLINK_COM1=$qbsim_work/pty timeout "${QBHOST_TIMEOUT:-60}" "$qbhost" "$@")
}

# The wine prefix maps COM5..COM9 once to links under its ports/ folder; the link of COM
# is aimed at the pty.
qbhost_wine() {
  local qbhost=$1 com=$2
  shift 2
  local prefix=${WINEPREFIX:-$qbsim_lib_root/build/wineprefix} pts
  pts=$(readlink "$qbsim_work/pty") || { echo "qbsim serves no pty" >&2; return 1; }
  "$qbsim_lib_root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 </dev/null
  ln -sfn "$pts" "$prefix/ports/com$com" || { echo "cannot map COM$com" >&2; return 1; }
  (cd "$qbsim_work" &&
    timeout "${QBHOST_TIMEOUT:-120}" "$qbsim_lib_root/scripts/wine-run" "$qbhost" --port "$com" "$@")
}

sdcc_build() {
  command -v sdcc >/dev/null || { echo "sdcc is missing (scripts/bootstrap installs it)" >&2; return 1; }
  local name
  name=$(basename "$1" .c)
  (cd "$2" && sdcc -mmcs51 -o "$name.hex" "$1" >/dev/null)
}

sdcc_symbol() {
  local address
  address=$(awk -v name="_$2" '$1 == "C:" && $3 == name { print substr($2, 5); exit }' "$1")
  [ -n "$address" ] || { echo "no $2 in $1" >&2; return 1; }
  echo "$address"
}
