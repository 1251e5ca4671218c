#!/usr/bin/env bash
# scripts/vector_e2e.sh <build dir>: on Xvfb with the X test extension's pointer (xdotool), adds a
# vector layer through the Layer menu of window 0, draws two strokes on it, presses E over the
# first (the layer then holds one stroke), opens Window > vector prs, whose window takes the keys,
# presses W over the second at once, with no click back on window 0 (the pressure editor shows
# it), and drags the editor's dot of item 1 above the editor's top edge (the printed pressure is
# then 4096).
# The points come from bin/qv_vector_e2e. Screenshots of the canvas and of the editor are kept in
# <build dir>/vector_e2e/.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "vector layer editing" "$1"
e2e_own_display "$@"

keep=$build/vector_e2e
mkdir -p "$keep"
rm -f "$keep/canvas.png" "$keep/editor.png"
e2e_home
e2e_layout no_tab_bar
e2e_launch qv_vector_e2e

# said <pattern>: whether a line of the program matches; a "fault" line fails at once.
said() {
  grep -q "$1" "$out" && return 0
  if grep -q '^fault ' "$out"; then fail "$(grep -m1 '^fault ' "$out")"; fi
  return 1
}
# Sets value to the rest of the program's last line "<key> ...", waiting for it at most a minute
# (times e2e_patience).
line_of() {
  e2e_poll 600 "the program ended before saying '$1'" said "^$1 " ||
    fail "no '$1' line (waited $e2e_waited)"
  value=$(grep "^$1 " "$out" | tail -1 | cut -d' ' -f2-)
}
# Waits until the program says "<key> <want>", half a minute at most (times e2e_patience).
await_line() {
  e2e_poll 300 "the program ended before saying '$1 $2'" said "^$1 $2\$" ||
    fail "no '$1 $2' line (waited $e2e_waited; last: $(grep "^$1 " "$out" | tail -1))"
}
# A stroke from one point to another in small steps with the left button held.
stroke() {
  local i
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  local points=()
  for i in $(seq 1 30); do points+=("$(($1 + ($3 - $1) * i / 30))" "$(($2 + ($4 - $2) * i / 30))"); done
  e2e_moves 0.02 "${points[@]}"
  xdotool mouseup 1
  sleep 0.3
}

e2e_await 60 || fail "no window of the program showed (waited $e2e_waited)"

xdotool mousemove 5 5
e2e_to_menu_item title item
xdotool click 1

line_of strokes
read -r ax ay bx by cx cy dx dy <<<"$value"
stroke "$ax" "$ay" "$bx" "$by"
stroke "$cx" "$cy" "$dx" "$dy"
await_line count 2
sleep 0.5
import -window root "$keep/canvas.png"

# E over the first stroke's middle deletes it.
e2e_glide $(((ax + bx) / 2)) $((ay + 2)) 10
sleep 0.2
xdotool key e
await_line count 1

# Window > vector prs: its window opens with the keys. W over the second stroke, pressed at once,
# hands the stroke to the editor.
e2e_to_menu_item window prs
xdotool click 1
line_of editor
e2e_glide $(((cx + dx) / 2)) $((cy + 2)) 10
sleep 0.2
xdotool key w
line_of dot
read -r px py <<<"$value"
line_of top
read -r qx qy <<<"$value"
sleep 0.5
import -window root "$keep/editor.png"
e2e_glide "$px" "$py" 10
sleep 0.2
xdotool mousedown 1
e2e_glide "$qx" "$qy" 10
xdotool mouseup 1
line_of pressure
pressure=$value
e2e_await_end "the program did not end after the edit"
[ "$pressure" = 4096 ] || fail "item 1's pressure is $pressure after the drag to the top"
e2e_check_exit
echo "ok   vector layer editing (screenshots: $keep/canvas.png, $keep/editor.png)"
