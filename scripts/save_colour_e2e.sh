#!/usr/bin/env bash
# scripts/save_colour_e2e.sh <build dir>: the drawing colour across a quit and a start, and save as
# of a layered picture into a PNG, in the real program on Xvfb with the X test extension's pointer
# and keyboard (xdotool).
#
# bin/qv_save_colour_e2e (quorvalin reporting the points of its RGB sliders, the drawing colour
# and the active picture's layer count) opens a 400x300 white one-layer PSD in an empty data root
# whose layout is the shipped first layout with window 0 at the screen's corner.
#  1. 255, 97 and 0 are typed into the colour group's R, G and B sliders (a right click on each,
#     the number, Return): the drawing colour is (255, 97, 0). SIGTERM ends the program (nothing
#     to save).
#  2. Started again, the drawing colour is (255, 97, 0) still (its hue, 22.8 degrees, is not a
#     whole number: kept as hue, saturation and value alone it came back as (255, 93, 0)).
#  3. Ctrl+Shift+N makes a second layer; Ctrl+Shift+S, a PNG's path typed into the save dialog,
#     Return: the question whether to merge the layers comes up ("Quorvalin", Yes / No / Cancel),
#     and Esc (its Cancel) writes no file; the picture keeps its name. SIGTERM asks to save the
#     changed picture, No ends the program with status 0 and no sanitizer report.
# Screenshots in <build dir>/save_colour_e2e/: typed.png (after the typed colour), restarted.png
# and question.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "save as into a flat file and the colour across a restart" "$1"
e2e_own_display "$@"

keep=$build/save_colour_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
canvas=$pics/canvas.psd
flat=$pics/flat.png
e2e_white_canvas "$canvas"
e2e_shipped_layout

start() {
  e2e_launch qv_save_colour_e2e "$canvas"
  e2e_wait_started e2e_started
  e2e_window 'canvas\.psd' "the picture"
  line_of rgb
  read -r rx ry gx gy bx by <<<"$value"
}
# The last drawing colour the program said.
colour_now() { grep '^colour ' "$out" | tail -1 | cut -d' ' -f2-; }
colour_is() { [ "$(colour_now)" = "$1" ]; }
# type_into <x> <y> <number>: a right click on the slider at x,y, the number and Return.
type_into() {
  e2e_glide "$1" "$2" 8
  sleep 0.2
  xdotool click 3
  sleep 0.2
  xdotool type --delay 60 "$3"
  xdotool key Return
  sleep 0.3
}
# The program's question box, when one is shown (searched again and again rather than with
# --sync: a window that goes while xdotool walks them, the file dialog closing, ends a search with
# an X error).
question_box() { { xdotool search --all --onlyvisible --pid "$pid" --name '^Quorvalin$' 2>/dev/null || true; } | head -1; }
question_shown() { [ -n "$(question_box)" ]; }
question_gone() { ! question_shown; }

# answer_box <key>: gives the box titled "Quorvalin" the keyboard with a click on its text (no
# window manager hands it over), then the key; fails when no such box shows.
answer_box() {
  e2e_poll 300 "$2" question_shown || fail "$2"
  local box
  box=$(question_box)
  [ -n "$box" ] || fail "$2"
  sleep 0.5
  [ -z "${3:-}" ] || import -window root "$3" || echo "note: no screenshot"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + 12))"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool key "$1"
}

# 1. The colour typed into the sliders.
start
type_into "$rx" "$ry" 255
type_into "$gx" "$gy" 97
type_into "$bx" "$by" 0
e2e_poll 50 "the program ended while the colour was typed" colour_is "255 97 0" ||
  fail "the typed colour is ($(colour_now)), not (255, 97, 0)"
import -window root "$keep/typed.png" || echo "note: no screenshot"
e2e_end_on_sigterm

# 2. The same colour after a start.
start
line_of colour
[ "$value" = "255 97 0" ] || fail "after a restart the drawing colour is ($value), not (255, 97, 0)"
import -window root "$keep/restarted.png" || echo "note: no screenshot"

# 3. Save as of two layers into a PNG asks first; Cancel writes nothing.
line_of layers
[ "$value" = 1 ] || fail "the canvas has $value layers"
xdotool key ctrl+shift+n
e2e_poll 100 "the program ended at Ctrl+Shift+N" grep -q '^layers 2$' "$out" || fail "Ctrl+Shift+N made no layer"
windows_before=$(e2e_windows)
xdotool key ctrl+shift+s
e2e_poll 300 "the program ended at Ctrl+Shift+S" e2e_more_windows_than "$windows_before" || fail "no save dialog"
sleep 1
# The dialog's name field has the keyboard; a full path goes wherever the dialog stands.
xdotool type --delay 30 "$flat"
sleep 0.3
xdotool key Return
answer_box Escape "save as into a PNG did not ask before merging the layers" "$keep/question.png"
e2e_poll 100 "the program ended at Cancel" question_gone || fail "the question stayed up after Esc"
sleep 0.5
left=$(find "$pics" -mindepth 1 -not -name canvas.psd)
[ -z "$left" ] || fail "the cancelled save as left $left"
xdotool search --all --onlyvisible --pid "$pid" --name 'canvas\.psd' >/dev/null ||
  fail "after the cancelled save as the picture is no longer canvas.psd"

kill -TERM "$pid"
answer_box n "SIGTERM brought up no save prompt"
e2e_await_end "No did not end the program"
e2e_check_exit
echo "ok   save as into a flat file and the colour across a restart (screenshots: $keep/)"
