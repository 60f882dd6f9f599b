#!/usr/bin/env bash
# The driver's three dialogs under wine64 and Xvfb: dialog_host loads the driver and opens
# them as the IDE would, dialog_user works them by window messages. "Target Settings"
# reconnects from one qbsim to another on a new COM port. Screenshots are left in
# FOLDER/artefacts, beside the test's own Wine prefix.
#   dialogs_test.sh QB73K302_AGDI.dll dialog_host.exe dialog_user.exe QBSIM FOLDER WINE_RUN
set -euo pipefail
driver_dll=$1 host=$2 user_exe=$3 qbsim=$4 folder=$5 wine_run=$6
artefacts=$folder/artefacts
wineserver=/usr/lib/wine/wineserver

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb import /usr/lib/wine/wine64 $wineserver "$qbsim"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (qbsim comes with the native build)"
done

mkdir -p "$artefacts"
# A prefix of its own: Wine binds a prefix's desktop to one display.
export WINEPREFIX=$folder/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export FONTCONFIG_FILE=$folder/fonts.conf
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
  "$folder/fontconfig-cache" >"$FONTCONFIG_FILE"
work=$(mktemp -d "$folder/run.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$(dirname "$wine_run")/wine-server" stop || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

wine() { timeout 120 "$wine_run" "$@"; }
# One server for the whole run, its output nowhere near the test's.
"$(dirname "$wine_run")/wine-server" start
# Unmanaged, undecorated windows close at once and keep their exact rectangles.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null
ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

# Two probes: COM5 and COM6 of the prefix lead to one qbsim each.
serve() { # COMNUMBER [QBSIM OPTIONS]
  local com=$1; shift
  "$qbsim" --link "$work/pty$com" "$@" >"$work/qbsim$com.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$work/pty$com" ] && break; sleep 0.05; done
  ln -sfn "$(readlink "$work/pty$com")" "$WINEPREFIX/ports/com$com" ||
    fail "qbsim on COM$com did not start"
}
serve 5
serve 6
serve 7 --other-chip # COM24 leads nowhere

user() { wine "$user_exe" "$@" || fail "dialog_user $*"; }
screenshot() { # NAME CAPTION: the dialog's frame alone
  local rect
  rect=$(wine "$user_exe" print-rect "$2" | tr -d '\r') || fail "no rectangle of $2"
  import -window root -crop "$rect" +repage "$artefacts/$1" || fail "no screenshot $1"
}

( cd "$work" && exec "$wine_run" "$host" "$(basename "$driver_dll")" "-S5 -B115200 -O1792" \
    >"$work/host.out" 2>"$work/host.err" ) &
host_pid=$!
pids+=($host_pid)
user wait-host

echo "--- Target Settings: a new port reconnects to the probe on it"
user post connect result 0 post poke 0x100 0xA5 result done post peek 0x100 result A5
user post menu 0 wait-dialog "Target Setup" expect-selection 4 16 select-port 5 \
  press "Target Setup" OK \
  expect-box "Target Monitor Notification" "Configuration has been changed, take new values ?" \
    ok-cancel host
screenshot target-settings-question.png "Target Monitor Notification"
user press "Target Monitor Notification" OK result done
# COM6's probe has its own, cleared memory.
user post peek 0x100 result 0 post poke 0x100 0x3C result done

echo "--- Target Settings: no change, or the question cancelled, keeps the link"
user post menu 0 wait-dialog "Target Setup" expect-selection 5 16 press "Target Setup" OK \
  result done
user post menu 0 wait-dialog "Target Setup" select-port 4 press "Target Setup" OK \
  press "Target Monitor Notification" Cancel result done
user post menu 0 wait-dialog "Target Setup" select-port 4 press "Target Setup" Cancel result done
user post peek 0x100 result 3C

echo "--- A failed reconnect: the emulator layer's box is the host's, the link library's none's"
user post menu 0 wait-dialog "Target Setup" select-port 6 press "Target Setup" OK \
  press "Target Monitor Notification" OK \
  expect-box QB73K302 "Target IC is not QB73K302!" ok host press QB73K302 OK result done
user post menu 0 wait-dialog "Target Setup" select-port 23 press "Target Setup" OK \
  press "Target Monitor Notification" OK \
  expect-box Serlink '\\.\COM24 not found' ok none press Serlink OK result done
user post end-session result "-S24 -B115200 -O1792"

echo "--- Target Setup from the options: layout, a port chosen, Cancel"
user post target-setup wait-dialog "Target Setup" check-layout "Target Setup" \
  expect-selection 23 16
screenshot target-setup.png "Target Setup"
user select-port 0 press "Target Setup" OK result "1 -S1 -B115200 -O1792"
user post target-setup wait-dialog "Target Setup" expect-selection 0 16 select-port 9 \
  press "Target Setup" Cancel result "0 -S1 -B115200 -O1792"

echo "--- Flash Download Setup: layout, boxes, the warning, Cancel"
user post flash-setup wait-dialog "Flash Download Setup" check-layout "Flash Download Setup" \
  expect-boxes EPV
screenshot flash-download-setup.png "Flash Download Setup"
user click-box 5003 click-box 5004 click-box 5005 expect-boxes --- \
  press "Flash Download Setup" OK \
  expect-box "Flash Download Warning" "Nothing to do. All Download Functions are now disabled." \
    ok host
screenshot flash-download-warning.png "Flash Download Warning"
user press "Flash Download Warning" OK result "1 -S1 -B115200 -O0"
user post flash-setup wait-dialog "Flash Download Setup" expect-boxes --- click-box 5004 \
  press "Flash Download Setup" Cancel result "0 -S1 -B115200 -O0"
user post flash-setup wait-dialog "Flash Download Setup" click-box 5003 click-box 5005 \
  expect-boxes E-V press "Flash Download Setup" OK result "1 -S1 -B115200 -O1280"

echo "--- Modeless Dialog: opens centred, closes, reopens where it was closed"
user post menu 1 result done wait-dialog "Modeless Dialog" check-layout "Modeless Dialog" \
  expect-place "Modeless Dialog" centred post active-dialog result-is-dialog "Modeless Dialog"
screenshot modeless-dialog.png "Modeless Dialog"
user post activate result done post active-dialog result 0
user move "Modeless Dialog" 40 50 post menu 1 result done expect-gone "Modeless Dialog"
user post menu 1 result done expect-place "Modeless Dialog" 40,50
# The end of the session closes it too.
user post end-session result "-S1 -B115200 -O1280" expect-gone "Modeless Dialog"

user post quit
for _ in $(seq 100); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
wait "$host_pid" || fail "dialog_host ended with status $?: $(cat "$work/host.err")"
echo "driver dialogs: all scenarios passed; screenshots in $artefacts"
