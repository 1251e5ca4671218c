#!/usr/bin/env bash
# scripts/tool_windows_e2e.sh <build dir>: the floating tool windows in the program, driven with
# the X test extension (xdotool).
#
# The program (bin/qv_tool_windows_e2e: the real program reporting the points a script cannot
# know) starts in an empty data root with the shipped first layout (config/layout1280.cfg as its
# layout.cfg) on a 400x300 white picture; the layout's brush, navigator and tool-option windows
# are opened for the test, and the brush-set window is stored at (5000, 5000). At start the
# brush, navigator and tool-option windows must show and the brush-set window on the screen
# (screenshot <build dir>/tool_windows_e2e/start.png). F7 shows the layer window: its new-layer
# button is clicked and its opacity slider dragged to the middle. F6 shows the colour window: its
# ring and then its triangle are clicked. A stroke on the picture, F8 (the navigator closes),
# Ctrl+S, a screenshot (<build dir>/tool_windows_e2e/painted.png), SIGTERM: status 0, no sanitizer
# report, a saved PSD with two layers whose top one has opacity 128 ± 3 and the stroke in the
# picked colour, and a layout.cfg that stores the navigator closed.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "tool windows" "$1"
shots=$build/tool_windows_e2e
e2e_own_display "$@"
mkdir -p "$shots"
rm -f "$shots"/*.png
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_shipped_layout brush_form.closed=0 navi_form.closed=0 tool_option_form.closed=0 brush_set_form.closed=0 \
  brush_set_form.form_left=5000 brush_set_form.form_top=5000

e2e_before_fail() { import -window root "$shots/fail.png"; }
e2e_launch qv_tool_windows_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
main=$win
line_of windows
shown=$value
echo "tool windows at start: $shown"
for key in brush_form navi_form tool_option_form brush_set_form; do
  [[ " $shown " == *" $key "* ]] || fail "$key does not show at start"
done
for key in layer_form color_form; do
  [[ " $shown " != *" $key "* ]] || fail "$key shows though its layout closed it"
done
line_of brush_set
read -r bl bt <<<"$value"
[ "$bl" -lt 1280 ] && [ "$bt" -lt 1024 ] || fail "the brush-set window stands at $bl,$bt, where no screen is"
sleep 1
import -window root "$shots/start.png" || echo "note: no screenshot"

# F7: the layer window; a new layer, its opacity dragged to the middle.
xdotool windowfocus "$main" 2>/dev/null || true
sleep 0.2
xdotool key F7
line_of new
read -r nx ny <<<"$value"
line_of slider
read -r sx_right sx_mid sy <<<"$value"
e2e_glide "$nx" "$ny" 10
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

# F6: the colour window; the ring, then the triangle.
xdotool windowfocus "$main" 2>/dev/null || true
sleep 0.2
xdotool key F6
line_of ring
read -r rx ry <<<"$value"
line_of centre
read -r cx cy <<<"$value"
line_of stroke
read -r x0 y0 x1 _ <<<"$value"
e2e_glide "$rx" "$ry" 10
sleep 0.2
xdotool click 1
sleep 0.3
e2e_glide "$cx" "$cy" 10
sleep 0.2
xdotool click 1
sleep 0.5
line_of colour
colour=$(grep '^colour ' "$out" | tail -1 | cut -d' ' -f2-)
echo "picked colour $colour"

# A stroke on the new layer, the navigator closed with F8, saved with Ctrl+S.
e2e_stroke "$x0" "$y0" "$(((x1 - x0) / 6))"
sleep 0.5
xdotool windowfocus "$main" 2>/dev/null || true
sleep 0.2
xdotool key F8
sleep 0.3
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
import -window root "$shots/painted.png" || echo "note: no screenshot"
colour=$(grep '^colour ' "$out" | tail -1 | cut -d' ' -f2-)

e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"
grep -q '^navi_form.closed=1' "$home/config/layout.cfg" || fail "layout.cfg does not store the navigator closed"
grep -q '^layer_form.closed=0' "$home/config/layout.cfg" || fail "layout.cfg does not store the layer window open"

# shellcheck disable=SC2086  # the three channels as three arguments
/usr/bin/python3 - "$canvas" $colour <<'EOF' || fail "the saved picture is not what was done"
import sys
import numpy as np
from psd_tools import PSDImage

path, want = sys.argv[1], tuple(int(v) for v in sys.argv[2:5])
psd = PSDImage.open(path)
layers = list(psd)
assert len(layers) == 2, f"{len(layers)} layers, expected 2"
top = layers[-1]
print(f"top layer {top.name!r} opacity {top.opacity}")
assert 125 <= top.opacity <= 131, f"top layer opacity {top.opacity}, expected 128 ± 3"
rgba = np.asarray(top.topil().convert("RGBA"), dtype=np.int32)
left, up = top.offset
# The brush lays the colour down at its own opacity: every pixel it covered carries the colour.
solid = rgba[..., 3] >= 24
assert solid.sum() > 200, f"only {int(solid.sum())} painted pixels on the top layer"
ys, xs = np.nonzero(solid)
print(f"stroke rows {ys.min() + up}..{ys.max() + up}, columns {xs.min() + left}..{xs.max() + left}")
assert 130 <= ys.min() + up and ys.max() + up <= 170, "the stroke is not on the middle rows"
got = np.median(rgba[solid][:, :3], axis=0)
print(f"stroke colour {tuple(int(v) for v in got)}, picked {want}")
assert all(abs(int(g) - w) <= 3 for g, w in zip(got, want)), "the stroke is not in the picked colour"
assert want != (0, 0, 0), "the picked colour is still the starting black"
EOF
echo "ok   tool windows (screenshots: $shots/start.png, $shots/painted.png)"
