#!/usr/bin/env bash
# scripts/tool_options_e2e.sh <build dir>: the program with the shipped first layout, whose right
# panel column shows the tool group (the tool buttons and the option host), window 0 at the
# screen's corner. A click on the bucket button makes the bucket current and the option host shows
# the bucket's control; dragging its tolerance slider to the right changes setting 10204, which the
# settings file holds as n10204 after SIGTERM. The points come from bin/qv_tool_options_e2e. A
# screenshot of the bucket's options is kept as <build dir>/tool_options_e2e.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "tool options" "$1"
e2e_own_display "$@"

shot=$build/tool_options_e2e.png
rm -f "$shot"
e2e_home
e2e_shipped_layout
e2e_before_fail() { import -window root "$shot"; }

e2e_launch qv_tool_options_e2e
e2e_wait_started e2e_started
e2e_await 60 || fail "no window of the program showed (waited $e2e_waited)"

line_of tolerance
[ "$value" = 32 ] || fail "the tolerance starts at $value, not 32"
line_of bucket
read -r bx by <<<"$value"
xdotool mousemove 600 400
e2e_glide "$bx" "$by" 12
sleep 0.2
xdotool click 1

line_of slider
read -r sl sr sy <<<"$value"
sx=$(((sl + sr) / 2))
e2e_glide "$sx" "$sy" 12
sleep 0.2
xdotool mousedown 1
points=()
for i in $(seq 1 15); do points+=("$((sx + i * 4))" "$sy"); done
e2e_moves 0.03 "${points[@]}"
xdotool mouseup 1
tolerance_moved() { grep '^tolerance ' "$out" | tail -1 | grep -qv '^tolerance 32$'; }
e2e_poll 50 "" tolerance_moved || true
moved=$(grep '^tolerance ' "$out" | tail -1 | cut -d' ' -f2)
[ "$moved" -gt 32 ] || fail "the drag left the tolerance at $moved"
sleep 0.3
import -window root "$shot"

e2e_end_on_sigterm
stored=$(tr -d '\r' <"$home/config/qv.cfg" | sed -n 's/^n10204=//p')
[ "$stored" = "$moved" ] || fail "the settings file holds n10204=$stored, the slider showed $moved"
echo "ok   tool options (tolerance $moved; screenshot: $shot)"
