#!/usr/bin/env bash
# scripts/keys_e2e.sh <build dir> <us|jp> [screenshot]: the bracket keys and a stroke after "save
# as" in the real program, on an X keyboard layout (US or Japanese).
#
# A 400x300 white one-layer PSD is opened as in paint_e2e.sh (no shipped resources: the default
# brush). D gives black on white; "]" three
# times, a stroke across the picture at row 70; "[" six times, a stroke at row 130. Then
# Ctrl+Shift+S, the path of a new file typed into the save dialog, Return; a stroke at row 190
# (Shift and Ctrl were let go while the dialog had the keyboard: this stroke must paint, not
# erase), and Ctrl+S. The file saved last must hold the first stroke thicker than the second and
# the third stroke dark. The "[" and "]" keys sit on different keys of the two layouts.
#
# Then the view's turn keys of the shipped key table, "/" (anticlockwise) and "＼" (clockwise, the
# key a Japanese keyboard has beside the right Shift, printing \ and _): the picture's top left
# corner is white on the screen while the view is not turned. The other key that prints \ (the
# US \ | key, the Japanese yen key) turns nothing; the ＼ key (on the US layout the extra < > key
# of a 105-key keyboard beside the left Shift) turns the view, the corner leaves; "/" turns it
# back. Screenshot <build dir>/keys_e2e_<layout>_turned.png.
#
# Then Ctrl with the key that prints "@" on the Japanese layout and "`" on the US one (the key
# file's Ctrl + @, the eyedropper on the current layer): X makes white the drawing colour, and a
# white stroke over the one at row 130 shows it; the pointer rests on the dark stroke of row 70,
# Ctrl+@ picks its colour, a stroke at row 250 and Ctrl+S. The file must hold no dark row 130 and
# a dark row 250. Screenshot <build dir>/keys_e2e_<layout>_picked.png.
#
# It always starts a display of its own with the layout (never the desktop's, whose keymap it
# would change). The X server here does not always
# take a new keymap from setxkbmap (Debian 12's Xvfb keeps the one it started with), so for "jp"
# the server starts from a copy of the XKB files whose default layout is the Japanese one; then
# setxkbmap names the layout, and the server's keymap is checked before any key is pressed.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
layout=$2
e2e_init "keys on the $layout layout" "$1"
shot=${3:-$build/keys_e2e_$layout.png}

if [ -z "${QV_KEYS_E2E_DISPLAY:-}" ]; then
  server_args=$e2e_screen
  if [ "$layout" != us ]; then
    xkb=$(mktemp -d)
    trap 'rm -rf "$xkb"' EXIT
    cp -r /usr/share/X11/xkb/. "$xkb/"
    printf 'default partial alphanumeric_keys\nxkb_symbols "basic" { include "%s" };\n' "$layout" >"$xkb/symbols/us"
    server_args+=" -xkbdir $xkb"
  fi
  status=0
  QV_KEYS_E2E_DISPLAY=1 "$e2e_root/scripts/x_server.sh" -s "$server_args" "$0" "$build" "$layout" "$shot" || status=$?
  exit $status
fi

e2e_home
canvas=$pics/canvas.psd
after=$pics/after.psd

setxkbmap "$layout" || fail "setxkbmap $layout failed"
# The key right of P prints "[" on a US keyboard and "@" on a Japanese one.
case "$layout" in
  us) want='bracketleft' ;;
  jp) want='at' ;;
  *) fail "no check for the layout" ;;
esac
# The whole keymap first: grep -q leaving early would end xkbcomp on a broken pipe.
keymap=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null) || fail "xkbcomp could not read the keymap"
grep -Eq "key <AD11> *\{ *\[ *$want," <<<"$keymap" || fail "the X server's keymap is not the $layout layout"

e2e_white_canvas "$canvas"
e2e_layout no_tab_bar
e2e_without_shipped_files
e2e_start "$canvas"
e2e_window 'canvas\.psd' "the picture"
sleep 1
# The picture is shown centred at 100 %: picture row r is at screen row top + r.
cx=$((X + WIDTH / 2))
top=$((Y + HEIGHT / 2 - 150))

# A horizontal stroke of 40 small moves at picture row $1, from column 80 to 320.
stroke() {
  e2e_stroke "$((cx - 120))" "$((top + $1))" 40
  sleep 0.5
}
press() {
  local i
  for i in $(seq "$2"); do
    xdotool key "$1"
    sleep 0.15
  done
}

xdotool mousemove "$cx" "$((top + 20))"
press d 1
press bracketright 3
stroke 70
press bracketleft 6
stroke 130

windows_before=$(e2e_windows)
xdotool key ctrl+shift+s
e2e_poll 300 "the program ended at Ctrl+Shift+S" e2e_more_windows_than "$windows_before" ||
  fail "no save dialog"
sleep 1
import -window root "$build/keys_e2e_${layout}_dialog.png" || true
# The dialog's name field has the keyboard; a full path goes wherever the dialog stands.
xdotool type --delay 30 "$after"
sleep 0.3
xdotool key Return
e2e_poll 300 "the program ended while saving as" test -s "$after" || fail "save as wrote no $after"
sleep 1
stroke 190
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$after.bak" ||
  fail "Ctrl+S after save as left no $after.bak"
sleep 1
import -window root "$shot" || echo "note: no screenshot"

/usr/bin/python3 - "$after" <<'PY' || fail "the saved picture is not what was painted"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
layers = list(psd)
assert len(layers) == 1, f"{len(layers)} layers"
rgb = np.asarray(layers[0].topil().convert("RGB"), dtype=np.int32)
dark = rgb.sum(axis=2) < 384
def width(row):
    # The stroke's thickness in the middle columns, about its row.
    band = dark[row - 28:row + 28, 150:250]
    rows = np.nonzero(band.any(axis=1))[0]
    return 0 if rows.size == 0 else int(rows.max() - rows.min() + 1)
first, second, third = width(70), width(130), width(190)
print(f"stroke thickness after ']' x3: {first}, after '[' x6: {second}, after save as: {third}")
assert first > 0 and second > 0, "a bracket stroke is missing"
assert first > second, "']' did not make the brush larger than '['"
assert third > 0, "the stroke after save as painted nothing (erased?)"
PY

# corner_white <screenshot> [x y]: whether the point 4 pixels inside the picture's top left corner
# on the unturned view shows white; without a point, the corner is found on the screenshot (left
# from the view's centre, then up along the picture's left edge, clear of the strokes) and printed.
corner_white() {
  import -window root "$1" || fail "no screenshot"
  /usr/bin/python3 - "$1" "$cx" "$((top + 150))" "${@:2}" <<'PY'
import sys
import numpy as np
from PIL import Image
img = np.asarray(Image.open(sys.argv[1]).convert('RGB'), dtype=np.int32)
white = img.sum(axis=2) > 720
if len(sys.argv) == 4:
    cx, cy = int(sys.argv[2]), int(sys.argv[3])
    x, y = cx, cy
    while x > 0 and white[cy, x - 1]:
        x -= 1
    while y > 0 and white[y - 1, x + 4]:
        y -= 1
    print(x + 4, y + 4)
    sys.exit(0 if white[y + 4, x + 4] else 1)
sys.exit(0 if white[int(sys.argv[5]), int(sys.argv[4])] else 1)
PY
}
# X key codes: the US \ | key (the yen key on the Japanese layout is 132), the US < > key of a
# 105-key keyboard, the Japanese \ _ key; the key the key file names "@" (US ` ~, Japanese @ `).
case "$layout" in
  us) other_backslash=51 turn_cw=94 at_key=49 ;;
  jp) other_backslash=132 turn_cw=97 at_key=34 ;;
esac
corner=$(corner_white "$build/keys_e2e_${layout}_turn.png") || fail "no white picture corner before any turn"
echo "the picture's top left corner: $corner"
# shellcheck disable=SC2086  # the corner's two numbers
{
  press "$other_backslash" 1
  sleep 0.5
  corner_white "$build/keys_e2e_${layout}_turn.png" $corner || fail "the key that prints \\ without _ turned the view"
  press "$turn_cw" 1
  sleep 0.5
  ! corner_white "$build/keys_e2e_${layout}_turned.png" $corner || fail "the ＼ key did not turn the view"
  press slash 1
  sleep 0.5
  corner_white "$build/keys_e2e_${layout}_turn.png" $corner || fail "/ did not turn the view back"
}
echo "the view turned on the ＼ key (X key code $turn_cw) and back on /; key code $other_backslash turned nothing"

press x 1
stroke 130
e2e_glide "$cx" "$((top + 70))" 10
sleep 0.3
press "ctrl+$at_key" 1
sleep 0.3
import -window root "$build/keys_e2e_${layout}_picked.png" || echo "note: no screenshot"
stroke 250
saved=$(md5sum <"$after")
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" eval '[ "$(md5sum <"$after")" != "$saved" ]' ||
  fail "Ctrl+S after the eyedropper saved nothing"
/usr/bin/python3 - "$after" <<'PY' || fail "Ctrl+@ (X key code $at_key) did not pick the stroke's colour"
import sys
import numpy as np
from psd_tools import PSDImage

rgb = np.asarray(list(PSDImage.open(sys.argv[1]))[0].topil().convert("RGB"), dtype=np.int32)
dark = rgb.sum(axis=2) < 384
def dark_rows(row):
    return int(dark[row - 28:row + 28, 150:250].any(axis=1).sum())
covered, picked = dark_rows(130), dark_rows(250)
print(f"dark rows about row 130 after the white stroke: {covered}, about row 250 after Ctrl+@: {picked}")
assert covered == 0, "X did not make the drawing colour white"
assert picked > 0, "the stroke after Ctrl+@ is not dark"
PY
echo "Ctrl+@ (X key code $at_key) took the stroke's colour from the current layer"

# The pictures are saved or unchanged: SIGTERM ends the program without a question.
kill -TERM "$pid"
e2e_await_end "the program did not end on SIGTERM"
e2e_check_exit
echo "ok   keys on the $layout layout (screenshot $shot)"
