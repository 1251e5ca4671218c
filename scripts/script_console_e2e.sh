#!/usr/bin/env bash
# scripts/script_console_e2e.sh <build dir>: opens the script console from the Script menu of
# window 0 on Xvfb with the X test extension's pointer and keyboard (xdotool), types a line of
# script into it, presses 実行 and checks the console's output; the points come from
# bin/qv_script_console_e2e. A screenshot of the console showing the output is kept as
# <build dir>/script_console_e2e.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "script console" "$1"
e2e_own_display "$@"

shot=$build/script_console_e2e.png
rm -f "$shot"
e2e_home
# The data root holds the shipped scripts, as the build's own does.
cp -r "$build/bin/script" "$home/script"
e2e_launch qv_script_console_e2e

timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null \
  || fail "no window of the program showed within a minute"

xdotool mousemove 5 5
e2e_open_script_console
e2e_glide "$mx" "$my" 12
xdotool click 1
sleep 0.2
xdotool type --delay 40 'puts("ok");'
e2e_glide "$rx" "$ry" 12
xdotool click 1

line_of output
[ "$value" = ok ] || fail "the console's output reads '$value', not 'ok'"
sleep 0.3
import -window root "$shot"
e2e_end_on_sigterm
echo "ok   script console (screenshot: $shot)"
