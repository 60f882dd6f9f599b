#!/usr/bin/env bash
# The setup window under Xvfb: layout, the Open dialog, Cancel, Load and the error box, each
# driven by setup_window_driver. Screenshots are left in FOLDER/artefacts, beside the test's
# own Wine prefix.
#   window_test.sh QB_Dll_Install.exe setup_window_driver.exe FOLDER WINE_RUN
set -euo pipefail
app=$1 driver=$2 folder=$3 wine_run=$4
artefacts=$folder/artefacts
wineserver=/usr/lib/wine/wineserver

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb import /usr/lib/wine/wine64 $wineserver; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

mkdir -p "$artefacts"
# A prefix of its own: Wine binds a prefix's desktop to one display, which must not be ours
# for other tests, nor theirs for this one.
export WINEPREFIX=$folder/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix sees the fonts of a plain Windows and nothing of the host's: Wine's own (Tahoma,
# Fixedsys, Marlett for the caption buttons), which this Wine does not load by itself, and one
# Chinese font with Latin letters for the labels' Big5 requests, as Windows has.
chinese_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
export FONTCONFIG_FILE=$folder/fonts.conf
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
  "$folder/fontconfig-cache" >"$FONTCONFIG_FILE"
work=$(mktemp -d "$folder/run.XXXXXX")
xvfb_pid=""
cleanup() {
  $wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

wine() { timeout 120 "$wine_run" "$@"; }
drive() { wine "$driver" "$@" || fail "setup_window_driver $*"; }
screenshot() { import -window root "$artefacts/$1" || fail "no screenshot $1"; }

# Unmanaged, undecorated windows close at once and keep their exact client rectangles.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null

app_pid=""
start_app() { "$wine_run" "$app" "$@" & app_pid=$!; }
wait_app() {
  for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; fail "QB_Dll_Install did not end"; fi
  local status=0
  wait "$app_pid" || status=$?
  [ "$status" -eq "$1" ] || fail "QB_Dll_Install ended with status $status, expected $1"
}

keil=$WINEPREFIX/drive_c/Keil
projects=$WINEPREFIX/drive_c/Projects
ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
if [ -f "$chinese_font" ]; then
  ln -sf "$chinese_font" "$WINEPREFIX/drive_c/windows/Fonts/"
else
  echo "warning: $chinese_font is missing; the labels show empty boxes in the screenshots" >&2
fi
rm -rf "$keil" "$projects"
mkdir -p "$keil" "$projects"
printf '[UV2]\r\nNAME=dev\r\n[C51]\r\nPATH="C:\\Keil\\C51\\"\r\n' >"$keil/TOOLS.INI"
cp "$keil/TOOLS.INI" "$projects/chosen.ini"
cp "$keil/TOOLS.INI" "$work/keil-original.ini"
keil_unchanged() {
  cmp -s "$keil/TOOLS.INI" "$work/keil-original.ini" || fail "C:\\Keil\\TOOLS.INI was changed"
  [ ! -e "$keil/TOOLS.BAK" ] || fail "C:\\Keil\\TOOLS.BAK was written"
}

echo "--- layout, then Cancel"
start_app
drive wait-form check-layout
screenshot setup-window.png
drive click Cancel wait-gone
wait_app 0
keil_unchanged

echo "--- Open dialog: cancelled keeps the name, a chosen file is registered by Load"
start_app
drive wait-form click Open cancel-open-dialog expect-edit 'C:\Keil\TOOLS.INI' \
  click Open choose-file 'C:\Projects\chosen.ini' expect-edit 'C:\Projects\chosen.ini'
screenshot setup-window-chosen.png
drive click 'Load Keil C Tool.ini' wait-gone
wait_app 0
keil_unchanged
grep -qF 'TDRV73302=C:\WINDOWS\system32\QB73K302_AGDI.dll ("QB73K302 Driver")' \
  "$projects/chosen.ini" || fail "chosen.ini did not get the QB73K302 driver"
cmp -s "$projects/chosen.BAK" "$work/keil-original.ini" || fail "chosen.BAK is not the old file"

echo "--- Load on a missing file shows the error and closes"
rm "$keil/TOOLS.INI"
start_app
drive wait-form click 'Load Keil C Tool.ini' expect-box Error "Don't open the TOOL.INI file."
screenshot setup-error-box.png
drive close-box wait-gone
wait_app 0
[ ! -e "$keil/TOOLS.BAK" ] || fail "a backup was written for a missing file"

echo "--- /register on a missing file shows the same error and fails"
start_app /register 'C:\Keil\TOOLS.INI'
drive expect-box Error "Don't open the TOOL.INI file." close-box
wait_app 1
[ -z "$(ls -A "$keil")" ] || fail "files appeared in C:\\Keil"

echo "setup window: all scenarios passed; screenshots in $artefacts"
