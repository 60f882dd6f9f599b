#!/usr/bin/env bash
# deb_install_test.sh DIST: unpacks the kit's .deb into a scratch root and uses it from
# there as an installed copy, with no --driver and no LD_LIBRARY_PATH: qbhost must find its
# driver and the driver its link library through their own run paths.
set -uo pipefail
dist=$1
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/out" "$work/err" 2>/dev/null; exit 1; }

deb=$(ls "$dist"/qb73k302-kit_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb in $dist (scripts/release makes it)"
command -v dpkg >/dev/null || fail "dpkg is missing"
dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
unset LD_LIBRARY_PATH
bin=$work/root/usr/bin
[ -s "$work/root/usr/share/man/man1/qbhost.1" ] || fail "no manual page"
[ -s "$work/root/usr/share/bash-completion/completions/qbhost" ] || fail "no bash completion"

"$bin/qbhost" --help >"$work/out" 2>"$work/err" || fail "qbhost --help failed"
grep -q '^usage: qbhost' "$work/out" || fail "no usage text"

"$bin/qbsim" --link "$work/pty" --start halted >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/pty" ] && break; sleep 0.05; done
[ -e "$work/pty" ] || fail "the installed qbsim did not start"
(cd "$work" && SERLINK_COM4=$work/pty timeout 60 "$bin/qbhost" --port 4 connect \
  >"$work/out" 2>"$work/err") || fail "connect from the installed tree failed"
grep -q 'status: RY=1' "$work/out" || fail "no status line"
echo "installed copy: help, manual page, completion and connect work"
