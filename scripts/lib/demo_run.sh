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

say "SDCC builds the demo firmware, with its debug records (--debug)"
cp "$root/examples/demo/firmware.c" "$work/"
command -v sdcc >/dev/null || { echo "sdcc is missing (scripts/bootstrap installs it)" >&2; exit 1; }
(cd "$work" && sdcc -mmcs51 --debug -o firmware.hex firmware.c >/dev/null) || exit 1
line_of() { grep -n -m1 -F -- "$1" "$work/firmware.c" | cut -d: -f1; }
tick_line=$(line_of "counter++;") add_line=$(line_of "total = add(total, counter);")
call_line=$(line_of "        tick();")
echo "   firmware.hex: $(grep -c '^:' "$work/firmware.hex") records; firmware.cdb and" \
  "firmware.map: what qbhost needs to debug by function, line and variable"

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
  "reset|the session connects; the program starts again from its first instruction|^connecting: -S1 "
  "break tick --count 3|a breakpoint on tick(), by name, stopping at its third call|^breakpoint 1 at C:0x[0-9A-F]{4}  tick \\(\\) at firmware.c:$tick_line\$"
  "go|the program runs and stops in tick(), told by function, file and line|^tick \\(\\) at firmware.c:$tick_line\$"
  "print counter|tick() ran twice before: the counter it keeps|^\\\$1 = 2\$"
  "print total|and the running total, 1 + 2|^\\\$2 = 3\$"
  "next|one C line further|^$add_line	"
  "where|the call stack: tick() called from main()|^#1  0x[0-9a-f]{4} in main \\(\\) at firmware.c:$call_line\$"
  "regs|the register window as the IDE draws it|^PC  \\\$   C:0x"
  "stepi 2|two instructions further, with the registers that changed|^PC: 0x"
  "reg a 0x5A|the accumulator edited in place|^a +0x5a\$"
  "print greeting|the greeting the program left in external data: the codes of Hello, QB73K302|^\\\$3 = \\{72, 101, 108, 108, 111, 44, 32, 81, 66, 55, 51, 75, 51, 48, 50, 0\\}\$"
  "delete 1|the breakpoint removed|^breakpoint 1 at C:0x[0-9A-F]{4} deleted\$"
  "go add|a go until add(): the program runs on and stops there|in add \\(\\)\$"
  "reset connect|the target reset, held before its first instruction: the probe's status says so|RESET=1"
)
for entry in "${session[@]}"; do echo "${entry%%|*}"; done >"$work/session.in"
qbhost_native "$qbhost" --symbols firmware.cdb --echo - <"$work/session.in" >"$work/session.out" 2>&1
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
