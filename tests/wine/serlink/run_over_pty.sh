#!/usr/bin/env bash
# run_over_pty.sh PTYPROBE COMNUMBER CLIENT.exe: serves the scripted probe on a pty, maps
# Wine's COM port to it, and runs the Windows client with the port number in a fresh
# folder (where the link writes its log).
set -euo pipefail
probe=$1 com=$2 client=$3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
work=$(mktemp -d)
"$probe" --link "$work/pty" >"$work/probe.out" 2>&1 &
probe_pid=$!
trap 'kill $probe_pid 2>/dev/null; wait $probe_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "$work/pty" ] && break; sleep 0.05; done
pts=$(readlink "$work/pty") || { echo "probe did not start:"; cat "$work/probe.out"; exit 1; }
"$root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 # makes the prefix and its port links
ln -sfn "$pts" "${WINEPREFIX:-$root/build/wineprefix}/ports/com$com"
cd "$work"
timeout 120 "$root/scripts/wine-run" "$client" "$com"
