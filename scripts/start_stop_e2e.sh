#!/usr/bin/env bash
# scripts/start_stop_e2e.sh <build dir>: starts the program in an empty data root on Xvfb, ends it
# with SIGTERM once its start-up is over (it says so on stdout), and checks that it exits with
# status 0, reports no leak and leaves the settings, the layout keys and the key-command file.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "start and stop" "$1"
e2e_own_display "$@"
e2e_home
e2e_launch quorvalin
e2e_wait_started e2e_started
e2e_end_on_sigterm

cfg=$home/config
# The settings files end their lines with CR LF.
settings=$(tr -d '\r' <"$cfg/qv.cfg")
layout=$(tr -d '\r' <"$cfg/layout.cfg")
for line in n10001=2 bitmap_folder=/ texture_folder=/; do
  grep -qx "$line" <<<"$settings" || fail "qv.cfg lacks $line"
done
for i in 0 1 2 3 4; do
  grep -qx "custom$i.panels=" <<<"$layout" || fail "layout.cfg lacks custom$i.panels="
done
size=$(stat -c %s "$cfg/key2.dat")
[ "$size" -eq 120324 ] || fail "key2.dat is $size bytes"
echo "ok   start and stop"
