#!/usr/bin/env bash
# scripts/colour_e2e.sh <build dir>: the colour group of the shipped first layout, worked in the
# real program on Xvfb with the X test extension's pointer (xdotool).
#
# The program (bin/qv_colour_e2e: quorvalin reporting the points of its colour group) opens a
# 400x300 white one-layer PSD in an empty data root whose layout is the shipped first layout
# with window 0 at the screen's corner, and whose key file binds the picker-style command to F9
# and the brush's full opacity to F10. A drag from the triangle out past its full-hue corner gives
# full saturation and value, then a click on the ring picker at angle 0 makes the drawing colour
# hue 150 (0, 255, 127); F10, a stroke through the picture's centre row and Ctrl+S save it: the stroke's fully covered pixels in the
# saved file must be (0, 255, 127) within 1. The screenshot's ring picker is compared with a
# reference ring drawn here from the ring's own rule. F9 shows the older picker (screenshot
# kept), F9 again the ring. SIGTERM must end the program with status 0 and no sanitizer report,
# and the five swatch files must then be 768 bytes each. Screenshots and the reference are kept
# in <build dir>/colour_e2e/.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "colour group" "$1"
e2e_own_display "$@"

keep=$build/colour_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_shipped_layout
printf '4115 hsv {F9} \r\n4160 opacity {F10} \r\n' >"$home/config/key.txt"

e2e_launch qv_colour_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"

line_of ring
read -r rx ry <<<"$value"
line_of picker
read -r px py pw ph <<<"$value"
line_of face
read -r fr fg fb <<<"$value"
line_of centre
read -r cx cy <<<"$value"
line_of stroke
read -r sx0 sy0 sx1 sy1 <<<"$value"
echo "ring point $rx,$ry; picker $px,$py ${pw}x$ph; stroke $sx0,$sy0 to $sx1,$sy1"

xdotool mousemove 5 5
e2e_glide "$cx" "$cy" 12
sleep 0.2
xdotool mousedown 1
e2e_glide "$((rx + 60))" "$cy" 16
xdotool mouseup 1
sleep 0.5
last_sv=$(grep '^sv ' "$out" | tail -1 | cut -d' ' -f2-)
[ "$last_sv" = "255 255" ] || fail "the drag past the triangle's corner left saturation and value $last_sv"
e2e_glide "$rx" "$ry" 12
sleep 0.2
xdotool click 1
line_of hue
[ "$value" = 150 ] || fail "the click on the ring gave hue $value"
sleep 0.5
import -window root "$keep/ring.png"

xdotool key F10
sleep 0.3
# The stroke in moves of 4 pixels from picture (100, 150) to (300, 150).
xdotool mousemove "$sx0" "$sy0"
sleep 0.3
xdotool mousedown 1
sleep 0.1
steps=$(((sx1 - sx0) / 4))
points=()
for i in $(seq 1 "$steps"); do points+=("$((sx0 + i * 4))" "$sy0"); done
e2e_moves 0.02 "${points[@]}"
xdotool mouseup 1
sleep 0.5
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || fail "Ctrl+S left no $canvas.bak"
sleep 0.5

xdotool key F9
line_of older
read -r ox oy ow oh <<<"$value"
sleep 0.5
import -window root "$keep/older.png"
/usr/bin/python3 - "$keep/older.png" "$ox" "$oy" "$ow" "$oh" "$keep/older_crop.png" <<'EOF2' || fail "the older picker is not on screen"
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
x, y, w, h = map(int, sys.argv[2:6])
crop = shot.crop((x, y, x + w, y + h))
crop.save(sys.argv[6])
# The bar below the square: hue 150 columns are (0, 255, 127)-like, every column saturated.
bar_y = h - 10 + 5
n = w - 10
px = crop.getpixel((5 + n * 150 // 360 + 1, bar_y))
assert px[1] >= 250 and px[0] <= 5, f"bar at hue 150 is {px}"
EOF2
xdotool key F9
line_of ring_again
sleep 0.5

e2e_end_on_sigterm

/usr/bin/python3 - "$keep/ring.png" "$px" "$py" "$pw" "$ph" "$fr" "$fg" "$fb" "$keep" <<'EOF2' || fail "the ring picker on screen is not the reference ring"
import math, sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
x0, y0, w, h = map(int, sys.argv[2:6])
face = tuple(map(int, sys.argv[6:9]))
keep = sys.argv[9]
crop = shot.crop((x0, y0, x0 + w, y0 + h))
crop.save(f"{keep}/ring_crop.png")

def hue_rgb(hue):
    # hue at full saturation and value, as 8-bit channels
    sector, rest = divmod(hue, 60)
    up = rest * 255 // 60
    down = 255 - up
    return [(255, up, 0), (down, 255, 0), (0, 255, up), (0, down, 255), (up, 0, 255), (255, 0, down)][sector]

R = w / 2.0
r = R * 0.75
ref = Image.new("RGB", (w, w), face)
ring_pixels = []
for y in range(w):
    for x in range(w):
        d2 = (y - R) ** 2 + (x - R) ** 2
        if d2 < r * r or d2 >= R * R:
            continue
        deg = int(math.degrees(math.atan2(y - R, x - R)))
        e = deg + 150
        if e < 0:
            e = deg + 510
        if e >= 360:
            e -= 360
        c = hue_rgb(e)
        if d2 >= (R - 1) ** 2:
            u = sum(1 for k in range(16) if d2 >= (R - 1 + k / 16) ** 2)
        elif d2 < (r + 1) ** 2:
            u = sum(1 for k in range(16) if d2 < (r + k / 16) ** 2)
        else:
            u = 0
        ref.putpixel((x, y), tuple((c[i] * (16 - u) + face[i] * u) // 16 for i in range(3)))
        ring_pixels.append((x, y))
ref.save(f"{keep}/ring_reference.png")
# The hue sign sits on the ring at angle 0: its 9 x 9 square is left out.
sx, sy = int(R + R * 0.85), int(R)
bad = 0
for (x, y) in ring_pixels:
    if abs(x - sx) <= 5 and abs(y - sy) <= 5:
        continue
    a, b = crop.getpixel((x, y)), ref.getpixel((x, y))
    if max(abs(a[i] - b[i]) for i in range(3)) > 3:
        bad += 1
print(f"ring pixels compared: {len(ring_pixels)}, differing: {bad}")
assert bad <= len(ring_pixels) // 200, f"{bad} ring pixels differ from the reference"
EOF2

/usr/bin/python3 - "$canvas" <<'EOF2' || fail "the saved stroke is not hue 150"
import sys
import numpy as np
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
layers = list(psd)
assert len(layers) == 1 and (psd.width, psd.height) == (400, 300)
rgb = np.asarray(layers[0].topil().convert("RGB"), dtype=np.int32)
target = np.array([0, 255, 127])
covered = (np.abs(rgb - target) <= 1).all(axis=2)
print(f"pixels of (0, 255, 127) within 1: {int(covered.sum())}")
row = rgb[150, 150:251]
assert (np.abs(row - target) <= 1).all(), f"centre row 150..250: {row[(np.abs(row - target) > 1).any(axis=1)][:5]}"
assert covered[:100].sum() == 0 and covered[200:].sum() == 0, "stroke colour far from the stroke"
EOF2

for i in 0 1 2 3 4; do
  f=$home/config/cols0$i.act
  [ "$(stat -c %s "$f" 2>/dev/null || echo 0)" = 768 ] || fail "cols0$i.act is not 768 bytes after the end"
done
echo "ok   colour group (screenshots: $keep/ring.png, $keep/older.png; reference $keep/ring_reference.png)"
