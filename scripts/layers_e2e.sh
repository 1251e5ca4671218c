#!/usr/bin/env bash
# scripts/layers_e2e.sh <build dir>: the layer list in the right column of the shipped first
# layout (with the layer group turned on there), driven with the X test extension's pointer and keys (xdotool).
#
# The program (bin/qv_layers_e2e: the real program that also prints the list's points) opens a
# 400x300 white one-layer PSD in an empty data root, with the shipped first layout moved to the
# screen's corner. Ctrl+Shift+N twice, each new layer painted with a stroke of its own; the list
# must show the new layers at once. The top row's title is dragged onto the lower half of the
# bottom row's title, then the second row's visibility button is clicked, and Ctrl+S saves.
# psd-tools must read three layers in the new order (the second new layer at the bottom, the
# white one in the middle, hidden, the first new one on top), each new one with its stroke.
# Screenshots are kept as <build dir>/layers_e2e_drag.png (the drag before its release) and
# <build dir>/layers_e2e.png; SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "layer list" "$1"
shot=$build/layers_e2e.png
drag_shot=$build/layers_e2e_drag.png
e2e_own_display "$@"
rm -f "$shot" "$drag_shot"
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
# The shipped first layout, window 0 moved to the corner (no window manager places it), with the
# layer group shown in its right column beside the navigator.
e2e_shipped_layout 'panel[0,1][20].visible=1'
grep -q '^panel\[0,1\]\[20\]\.visible=1' "$home/config/layout.cfg" || fail "the layout shows no layer group"

e2e_before_fail() { import -window root "$shot"; }
e2e_launch qv_layers_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
sleep 1

# The picture shows centred in its canvas control.
line_of canvas
read -r cx cy <<<"$value"
xdotool key ctrl+shift+n
sleep 0.5
e2e_stroke "$((cx - 120))" "$((cy - 60))" 40
sleep 0.5
xdotool key ctrl+shift+n
sleep 0.5
e2e_stroke "$((cx - 120))" "$((cy + 60))" 40
sleep 0.5

line_of layers
IFS='|' read -r first second third <<<"$value"
line_of top
read -r tx ty <<<"$value"
line_of bottom
read -r bx by <<<"$value"
line_of eye
read -r ex ey <<<"$value"

# The drag: pressed on the top title, many small moves down to the bottom title's lower half.
xdotool mousemove "$tx" "$ty"
sleep 0.3
xdotool mousedown 1
sleep 0.1
e2e_glide "$tx" "$((ty + 3))" 3
e2e_glide "$bx" "$by" 20
sleep 0.3
# The insertion bar under the bottom title while the button is still held.
import -window root "$drag_shot" || echo "note: no screenshot of the drag"
xdotool mouseup 1
sleep 0.5
e2e_glide "$ex" "$ey" 10
sleep 0.2
xdotool click 1
sleep 0.5

xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
import -window root "$shot" || echo "note: no screenshot"
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" "$first" "$second" "$third" <<'PY' || fail "the saved picture does not have the layers the list was given"
import sys
import numpy as np
from psd_tools import PSDImage

path, white, new1, new2 = sys.argv[1:5]
psd = PSDImage.open(path)
layers = list(psd)
names = [layer.name for layer in layers]
print("layers bottom to top:", names, "visible:", [layer.visible for layer in layers])
assert names == [new2, white, new1], f"order {names}, expected {[new2, white, new1]}"
assert [layer.visible for layer in layers] == [True, False, True], "the middle layer is not the hidden one"

def dark_rows(layer):
    rgba = np.asarray(layer.topil().convert("RGBA"), dtype=np.int32)
    painted = (rgba[..., 3] > 0) & (rgba[..., :3].sum(axis=2) < 384)
    rows = np.nonzero(painted.any(axis=1))[0]
    assert rows.size, f"{layer.name}: nothing painted"
    return rows.min() + layer.offset[1], rows.max() + layer.offset[1]

top1, bottom1 = dark_rows(layers[2])
top2, bottom2 = dark_rows(layers[0])
print(f"first stroke rows {top1}..{bottom1}, second {top2}..{bottom2}")
assert bottom1 < 150 < top2, "the strokes are not each on its own layer"
PY
echo "ok   layer list (screenshot: $shot)"
