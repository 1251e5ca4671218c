#!/usr/bin/env bash
# scripts/scroll_slider_e2e.sh <build dir>: the widget set's scroll box and slider driven on Xvfb
# with the X test extension's pointer and keyboard (xdotool), as a person would.
#
# bin/qv_scroll_slider_e2e starts as the program does, in an empty data root, and shows a window
# at the screen's corner with a box of 40 rows of 20 pixels (a body 700 high) and a 0 .. 255
# slider shown as 0 .. 100; it prints the screen points the script cannot know and what changed.
#  1. The box's down arrow is held for a second: the first step comes at once, the repeats from
#     600 ms every 40 ms, so the offset reaches its end (100) and the last row ends wholly inside
#     the body.
#  2. The slider's knob is dragged from the track's left end to its right end in small moves: the
#     value runs from 0 up to 255.
#  3. A right click on the slider, then "50" and Return typed: 50 of 100 is the value 127.5.
# Screenshots: <build dir>/scroll_slider_e2e/held.png (after the hold) and typed.png (after the
# typed value). The program ends by itself with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "scroll box and slider" "$1"
e2e_own_display "$@"

keep=$build/scroll_slider_e2e
mkdir -p "$keep"
rm -f "$keep/held.png" "$keep/typed.png"
e2e_home
e2e_launch qv_scroll_slider_e2e

# The program's own window is shown too: the test window is the one with both the pid and the
# title (xdotool's conditions are joined by "or" unless --all is given).
e2e_await 60 --name '^scroll and slider$' ||
  fail "no window shows the scroll box and the slider (waited $e2e_waited)"
win=$found
xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true

# 1. The down arrow held for one second.
line_of arrow
read -r ax ay <<<"$value"
xdotool mousemove 400 400
e2e_glide "$ax" "$ay" 12
sleep 0.2
xdotool mousedown 1
sleep 1
xdotool mouseup 1
line_of last_row_visible
line_of "scroll 100"
grep -q '^scroll 120$' "$out" && fail "the offset went past its end"
sleep 0.3
import -window root "$keep/held.png" || echo "note: no screenshot"

# 2. The knob dragged from end to end.
line_of knob_min
read -r x0 y0 <<<"$value"
line_of knob_max
read -r x1 y1 <<<"$value"
e2e_glide "$x0" "$y0" 12
sleep 0.2
xdotool mousedown 1
sleep 0.1
e2e_glide "$x1" "$y1" 40
e2e_glide "$((x1 + 30))" "$y1" 5
sleep 0.1
xdotool mouseup 1
line_of "value 255"
grep -q '^value 0$' "$out" && fail "the value went to 0 at the track's left end (it was 0 already)"
[ "$(grep -c '^value ' "$out")" -ge 20 ] || fail "the drag changed the value fewer than 20 times"

# 3. A typed value: 50 of 100.
line_of slider
read -r sx sy <<<"$value"
e2e_glide "$sx" "$sy" 8
sleep 0.2
xdotool click 3
sleep 0.2
xdotool type --delay 120 50
xdotool key Return
line_of "value 127.5"
sleep 0.3
import -window root "$keep/typed.png" || echo "note: no screenshot"

e2e_await_end "the program did not end after the typed value"
e2e_check_exit
echo "ok   scroll box and slider (screenshots: $keep/held.png, $keep/typed.png)"
