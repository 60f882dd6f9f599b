#!/usr/bin/env bash
# demo_run.sh QBSIM QBHOST: the kit's main job against the simulated probe. SDCC builds the
# demo firmware, qbsim serves an erased chip at 115200 baud, qbhost flashes the firmware, the
# firmware greets on its serial port, and one qbhost session debugs it. Each step shows
# qbhost's own lines (or the serial port's) and is checked from them; the exit status is 1
# when any step did not show what it should.
set -uo pipefail
qbsim=$(realpath "$1") qbhost=$(realpath "$2")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib/qbsim.sh"
work=$(mktemp -d)
trap 'qbsim_stop; rm -rf "$work"' EXIT
failures=0

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
check() { # DESCRIPTION FILE PATTERN: one line of FILE matches PATTERN (extended regex)
  if grep -qE -- "$3" "$2"; then echo "   ok: $1"; else echo "   NOT SHOWN: $1"; failures=$((failures + 1)); fi
}

say "SDCC builds the demo firmware"
cp "$root/examples/demo/firmware.c" "$work/"
sdcc_build "$work/firmware.c" "$work" || exit 1
symbol() { sdcc_symbol "$work/firmware.map" "$1" || exit 1; }
tick=$(symbol tick) add=$(symbol add)
greeting=$(awk '$3 == "_greeting" { print substr($2, 5); exit }' "$work/firmware.map")
echo "   firmware.hex: $(grep -c '^:' "$work/firmware.hex") records; from firmware.map:" \
  "tick() at C:0x$tick, add() at C:0x$add, greeting at X:0x$greeting"

say "qbsim: a probe with an erased chip, pacing its line at 115200 baud like a real one"
qbsim_start "$qbsim" "$work" --baud 115200 --start reset --clock 11059200 --uart "$work/uart" ||
  exit 1
echo "   serving $(readlink "$work/pty") as COM1, the target's serial port on $(readlink "$work/uart")"

say "qbhost flash: erase, program and verify, as the IDE's download button does"
echo "   > qbhost flash firmware.hex"
# On a terminal the progress bar shows on standard error; the checks read standard output.
if [ -t 2 ]; then
  qbhost_native "$qbhost" flash firmware.hex >"$work/flash.out"
else
  qbhost_native "$qbhost" flash firmware.hex >"$work/flash.out" 2>&1
fi
status=$?
sed 's/^/     /' "$work/flash.out"
check "exit status 0" <(echo "$status") '^0$'
check "the flash is erased" "$work/flash.out" '^Flash Erase Done\.'
check "every byte of the image is programmed" "$work/flash.out" \
  "^Flash Write Done: $(stat -c %s "$work/firmware.bin") bytes programmed\."
check "and read back the same" "$work/flash.out" \
  "^Flash Verify Done: $(stat -c %s "$work/firmware.bin") bytes verified\."

say "the chip runs the new firmware, which greets on its serial port (qbsim --uart)"
echo "   what a terminal program on $work/uart shows:"
stty -F "$work/uart" raw -echo
timeout 5 head -c 17 "$work/uart" | tr -d '\r' >"$work/uart.out"
sed 's/^/     /' "$work/uart.out"
check "the greeting, at 9600 baud" "$work/uart.out" '^Hello, QB73K302$'

# One debug session; --echo marks where each command's lines begin.
session=(
  "break C:0x$tick|a breakpoint on tick(), found in the firmware's map file|^breakpoint at C:0x$tick\$"
  "go|the program runs and stops at tick()|^PC: 0x$tick\$"
  "regs|the register window as the IDE draws it|^PC  \\\$   C:0x$tick\$"
  "step 2|two instructions further, with the registers that changed|^PC: 0x"
  "reg a 0x5A|the accumulator edited in place|^a +0x5a\$"
  "read X:0x$greeting 16|the greeting the program left in external data|48 65 6C 6C 6F 2C 20 51 42 37 33 4B 33 30 32 00"
  "delete C:0x$tick|the breakpoint removed|^breakpoint at C:0x$tick deleted\$"
  "go C:0x$add|a go until add(): the program runs on and stops there|^PC: 0x$add\$"
  "reset|the target reset, held before its first instruction|^command: U \\\$"
  "connect|the probe's status says so|RESET=1"
)
for entry in "${session[@]}"; do echo "${entry%%|*}"; done >"$work/session.in"
qbhost_native "$qbhost" --echo - <"$work/session.in" >"$work/session.out" 2>&1
status=$?
say "qbhost - : one debug session, commands from standard input"
for entry in "${session[@]}"; do
  IFS='|' read -r command what expected <<<"$entry"
  say "$what"
  # The command's lines: from its echo up to the next one.
  awk -v cmd="> $command" 'found && /^> / { exit } $0 == cmd { found = 1 } found' \
    "$work/session.out" >"$work/step.out"
  sed 's/^/     /' "$work/step.out"
  check "$what" "$work/step.out" "$expected"
done
check "the session ends cleanly (exit status 0)" <(echo "$status") '^0$'

echo
if [ "$failures" -ne 0 ]; then
  echo "demo: $failures step(s) did not show what they should"
  exit 1
fi
echo "demo: every step showed what it should"
