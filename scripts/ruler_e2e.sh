#!/usr/bin/env bash
# scripts/ruler_e2e.sh <build dir> [screenshot folder]: the view keys and the ruler in the real
# program.
#
# A 400x300 white one-layer PSD is opened by the program (bin/qv_ruler_e2e: quorvalin reporting
# its view's zoom and the picture's corners on the screen, the brush size and the brush engine's
# ruler), started in an empty data root on Xvfb with window 0 filling most of the screen. PageUp
# twice then Home: the reported zoom doubles twice and then fits the picture into the canvas, and
# each screenshot's white area is as wide as the picture at that zoom (clipped by the canvas).
# Then Ctrl+R shows the ruler, a Shift-drag along the picture's middle row draws a line ruler, a
# wobbly stroke near it follows it, and Ctrl+S saves: every dark pixel of the saved PSD lies within
# the brush radius + 1 of the ruler's row, and the stroke spans most of the drawn length. The
# screenshots are kept (default build dir/ruler_e2e/). SIGTERM must end the program with status 0
# and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "view keys and ruler" "$1"
shots=${2:-$build/ruler_e2e}
e2e_own_display "$@"
e2e_home
mkdir -p "$shots"
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
# Window 0 at the corner, wide enough to show the picture at twice its size whole.
mkdir -p "$home/config"
printf '%s\r\n' \
  'qvform[0].left=0' 'qvform[0].top=0' 'qvform[0].width=1260' 'qvform[0].height=980' \
  'main_form[0].form_left=0' 'main_form[0].form_top=0' \
  'main_form[0].form_width=1260' 'main_form[0].form_height=980' \
  'main_form[0].tab_visible=0' 'panel[0,0].visible=0' 'panel[0,1].visible=0' \
  'panel[0,2].visible=0' 'panel[0,3].visible=0' \
  'panel[1,0].visible=0' 'panel[1,1].visible=0' >"$home/config/layout.cfg"
e2e_launch qv_ruler_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
sleep 1

# The last report of a kind ("view", "brush", "ruler"), without its name.
last() { grep "^$1 " "$out" | tail -1 | cut -d' ' -f2-; }
view_zoom() { last view | cut -d' ' -f1; }
# e2e_zoom_is <zoom>: whether the view reports that zoom.
zoom_is() { [ "$(view_zoom)" = "$1" ]; }

# shot <name>: a screenshot, then the widest run of white (245 and up) pixels on the screen row through the
# picture's centre, checked against the picture's reported width (clipped by the window).
shot() {
  sleep 1
  import -window root "$shots/$1.png" || fail "no screenshot $1"
  read -r zoom left top right bottom <<<"$(last view)"
  /usr/bin/python3 - "$shots/$1.png" "$left" "$top" "$right" "$bottom" "$X" "$((X + WIDTH))" "$1" <<'EOF' ||
import sys
from PIL import Image
path, left, top, right, bottom, x0, x1, name = sys.argv[1:]
left, top, right, bottom, x0, x1 = map(int, (left, top, right, bottom, x0, x1))
img = Image.open(path).convert("RGB")
row = (top + bottom) // 2
best = run = 0
for x in range(x0, min(x1, img.width)):
    run = run + 1 if min(img.getpixel((x, row))) >= 245 else 0
    best = max(best, run)
# The picture's width on screen, as far as the window shows it.
want = min(right, x1) - max(left, x0)
print(f"{name}: white {best} px wide on row {row}, picture {left}..{right} on screen")
assert abs(best - want) <= 3, f"{name}: the white area is {best} px wide, the picture {want}"
EOF
    fail "the screenshot $1 does not show the picture at its zoom"
}

z0=$(view_zoom)
[ -n "$z0" ] || fail "the view reported nothing"
shot start
xdotool key Prior
e2e_poll 100 "the program ended" zoom_is 2 || fail "PageUp gave zoom $(view_zoom) from $z0, not 2"
shot zoom2
xdotool key Prior
e2e_poll 100 "the program ended" zoom_is 4 || fail "the second PageUp gave zoom $(view_zoom), not 4"
shot zoom4
xdotool key Home
e2e_poll 100 "the program ended" eval '[ "$(view_zoom)" != 4 ]' || fail "Home left the zoom at 4"
shot fitted
read -r zoom left top right bottom <<<"$(last view)"
# Fitted: the picture's whole width or height fills the canvas, so both its corners show.
[ "$left" -ge "$X" ] && [ "$right" -le "$((X + WIDTH))" ] || fail "Home did not fit the picture: $left..$right"

# The ruler: Ctrl+R, then a Shift-drag along the picture's row 150 from x 40 to x 360.
xdotool key ctrl+r
sleep 0.5
sx() { echo "$((left + ($1 * (right - left)) / 400))"; }
sy() { echo "$((top + ($1 * (bottom - top)) / 300))"; }
xdotool mousemove "$(sx 40)" "$(sy 150)"
sleep 0.3
xdotool keydown shift
sleep 0.2
xdotool mousedown 1
points=()
for i in $(seq 1 32); do points+=("$(sx $((40 + i * 10)))" "$(sy 150)"); done
e2e_moves 0.02 "${points[@]}"
xdotool mouseup 1
sleep 0.2
xdotool keyup shift
sleep 0.5
read -r kind rx1 ry1 rx2 ry2 <<<"$(last ruler)"
[ "$kind" = 1 ] || fail "the Shift-drag left the engine's ruler kind $kind, not 1"
echo "ruler line $rx1,$ry1 - $rx2,$ry2"

# A wobbly stroke near the row, from x 60 to x 340, up to 12 picture rows off it.
xdotool mousemove "$(sx 60)" "$(sy 140)"
sleep 0.3
xdotool mousedown 1
sleep 0.1
points=()
for i in $(seq 1 56); do
  wobble=$(((i % 5) * 6 - 12))
  points+=("$(sx $((60 + i * 5)))" "$(sy $((150 + wobble)))")
done
e2e_moves 0.02 "${points[@]}"
xdotool mouseup 1
sleep 1
import -window root "$shots/stroke.png" || echo "note: no screenshot"
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"
size=$(last brush)

/usr/bin/python3 - "$canvas" "$size" "$ry1" "$ry2" <<'EOF' || fail "the saved stroke does not follow the ruler"
import sys
import numpy as np
from psd_tools import PSDImage
path, size, y1, y2 = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
psd = PSDImage.open(path)
layers = list(psd)
assert len(layers) == 1, f"{len(layers)} layers"
rgb = np.asarray(layers[0].topil().convert("RGB"), dtype=np.int32)
dark = rgb.sum(axis=2) < 384
ys, xs = np.nonzero(dark)
assert ys.size, "no dark pixel in the saved layer"
row = (y1 + y2) / 2
reach = size / 2 + 1
far = np.abs(ys + 0.5 - row).max()
print(f"ruler row {row:.2f}, brush {size}, dark rows {ys.min()}..{ys.max()}, columns {xs.min()}..{xs.max()}, farthest {far:.2f}")
assert abs(y1 - y2) < 1e-6, "the ruler is not level"
assert far <= reach, f"a dark pixel lies {far:.2f} px from the ruler's row, more than {reach}"
assert xs.max() - xs.min() >= 200, "the stroke is too short"
EOF
echo "ok   view keys and ruler"
