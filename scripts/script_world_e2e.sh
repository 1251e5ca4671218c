#!/usr/bin/env bash
# scripts/script_world_e2e.sh <build dir>: scripts acting on the picture of the real program,
# driven with the X test extension's pointer and keys (xdotool).
#
# The program (bin/qv_script_world_e2e: the real program that also prints the points a script
# cannot know) opens a 400x300 white one-layer PSD in an empty data root holding the shipped
# scripts, with the shipped first layout moved to the screen's corner. The layer controls' new-layer
# button is clicked and their opacity slider dragged from its right end to its middle. The console
# (Script menu) runs
#   qv_canvas c = get_active_canvas(); set_select_color(200, 0, 0); draw_line(c, 20, 150, 380, 150);
# then a script failing on its second row, whose row and column must show in the console. The
# shipped menu script 図形/クリックした所に円 waits for a click on the canvas, which is given at the
# picture point (200, 80); then Ctrl+S saves. psd-tools must read two layers: the top one at
# opacity 128 ± 3 with red pixels on row 150 from x 30 to 370 and a red disc round (200, 80), the
# bottom one white; the ".bak" must hold one white layer. A screenshot is kept as
# <build dir>/script_world_e2e.png; SIGTERM must end the program with status 0 and no sanitizer
# report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "scripts on the picture" "$1"
shot=$build/script_world_e2e.png
e2e_own_display "$@"
rm -f "$shot"
e2e_script_world "$shot"

# A new layer, its opacity dragged to the middle.
line_of layercontrols
echo "the layer controls of the $value"
line_of newlayer
read -r nx ny <<<"$value"
line_of slider
read -r sx_right sx_mid sy <<<"$value"
xdotool mousemove 5 5
e2e_glide "$nx" "$ny" 12
sleep 0.2
xdotool click 1
sleep 0.5
e2e_glide "$sx_right" "$sy" 10
sleep 0.2
xdotool mousedown 1
sleep 0.1
e2e_glide "$sx_mid" "$sy" 20
sleep 0.1
xdotool mouseup 1
sleep 0.5

# The console from the Script menu.
e2e_open_script_console

# A red line across the new layer.
e2e_glide "$mx" "$my" 12
xdotool click 1
sleep 0.2
xdotool type --delay 30 'qv_canvas c = get_active_canvas(); set_select_color(200, 0, 0); draw_line(c, 20, 150, 380, 150);'
e2e_glide "$rx" "$ry" 12
xdotool click 1
line_of ran1
[ "$value" = - ] || fail "the line's script printed '$value'"

# A script failing on its second row: the console names the row and column.
e2e_glide "$mx" "$my" 12
xdotool click 1
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 30 'int[] a;'
xdotool key Return
xdotool type --delay 30 'a[5] = 1;'
e2e_glide "$rx" "$ry" 12
xdotool click 1
line_of ran2
echo "console: $value"
case "$value" in
  "[エラー ] console.vsk(2, "*) ;;
  *) fail "the failing script's line does not name row 2 and a column: '$value'" ;;
esac

# The console is moved off the picture (as a hand would drag it), keeping its output in sight.
line_of console
console_win=$value
line_of view
read -r _ top right _ <<<"$value"
xdotool windowmove "$console_win" "$((right + 20))" "$top"
sleep 0.5

# The shipped menu script that fills a circle where the canvas is clicked.
e2e_glide "$tx" "$ty" 12
xdotool click 1
line_of shapes
read -r hx hy <<<"$value"
e2e_glide "$tx" "$hy" 12
e2e_glide "$hx" "$hy" 12
sleep 0.2
xdotool click 1
line_of circle
read -r cx cy <<<"$value"
e2e_glide "$cx" "$hy" 12
e2e_glide "$cx" "$cy" 12
sleep 0.2
xdotool click 1
line_of waiting
read -r px py <<<"$value"
e2e_glide "$px" "$py" 20
sleep 0.2
xdotool click 1
line_of picked
read -r status layers opacity <<<"$value"
echo "pick status $status, $layers layers, current layer opacity $opacity"
[ "$status" = 1 ] || fail "the click gave the waiting script status $status"

xdotool windowfocus "$main_win" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
import -window root "$shot" || echo "note: no screenshot"
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" "$canvas.bak" <<'PY' || fail "the saved picture is not what the scripts drew"
import sys
import numpy as np
from psd_tools import PSDImage

def rgba_of(layer, width=400, height=300):
    full = np.zeros((height, width, 4), dtype=np.int32)
    if layer.width and layer.height:
        px = np.asarray(layer.topil().convert("RGBA"), dtype=np.int32)
        x, y = layer.offset
        full[y:y + px.shape[0], x:x + px.shape[1]] = px
    return full

saved = PSDImage.open(sys.argv[1])
layers = list(saved)
print("layers bottom to top:", [(l.name, l.opacity) for l in layers])
assert len(layers) == 2, f"{len(layers)} layers"
bottom, top = rgba_of(layers[0]), rgba_of(layers[1])
assert (bottom[..., :3] == 255).all() and (bottom[..., 3] == 255).all(), "the bottom layer is not white"
assert 125 <= layers[1].opacity <= 131, f"the top layer's opacity is {layers[1].opacity}"

def red(p):
    return (p[..., 3] >= 128) & (p[..., 0] >= 150) & (p[..., 1] <= 60) & (p[..., 2] <= 60)

row = red(top[150, 30:371])
print(f"row 150: {int(row.sum())} of 341 pixels red from x 30 to 370")
assert row.all(), "the line is not red all along row 150 from x 30 to 370"
assert not red(top[100]).any() and not red(top[200]).any(), "red pixels far from the line"
disc = red(top[70:91, 190:211])
print(f"the click's disc: {int(disc.sum())} of 441 pixels red round (200, 80)")
assert disc.all(), "no red disc at the click"
assert not red(top[80, :170]).any() and not red(top[80, 231:]).any(), "the disc is larger than its radius"

backup = list(PSDImage.open(sys.argv[2]))
assert len(backup) == 1, f"the .bak has {len(backup)} layers"
b = rgba_of(backup[0])
assert (b[..., :3] == 255).all(), "the .bak is not white"
PY
echo "ok   scripts on the picture (screenshot: $shot)"
