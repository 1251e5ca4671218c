#!/usr/bin/env bash
# scripts/brush_panels_e2e.sh <build dir>: the brush controls of the shipped first layout's left
# panel column, in the real program on Xvfb.
#
# A 400x300 white one-layer PSD opens in window 0, placed at the screen's corner, with the left
# column as the shipped layout has it (the colour group, the sample brushes folded, brush sets)
# and two groups more that the layout page can add: the simple brush panel, folded, and the named
# colours from config/col.txt. The pointer unfolds the sample brushes' group and presses the
# fifth sample (size 120): the simple panel's size slider must read 120. It folds the colour
# group and unfolds the simple brush panel to show it. A stroke through
# the canvas, Ctrl+S, and psd-tools must find the stroke's dark rows spanning the 120-pixel brush.
# The points the script cannot know are printed by bin/qv_brush_panels_e2e, which runs as the
# program does. A screenshot with the column is kept as <build dir>/brush_panels_e2e/column.png
# (and the column alone as column_only.png). SIGTERM must end the program with status 0 and no
# sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "brush panels of the left column" "$1"
e2e_own_display "$@"

keep=$build/brush_panels_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
# The shipped first layout, with window 0 at the screen's corner, and the simple brush panel and
# the named colours shown in its left column.
e2e_shipped_layout 'panel[0,0][51].visible=1' 'panel[0,0][41].visible=1'
grep -q '^panel\[0,0\]\[9\]\.visible=1' "$home/config/layout.cfg" || fail "the shipped layout shows no sample brushes"
printf '赤#FF0000\r\n緑@0,255,0\r\n青#0000FF\r\n' >"$home/config/col.txt"
e2e_before_fail() { import -window root "$keep/failed.png" 2>/dev/null || true; }

e2e_launch qv_brush_panels_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
sleep 1

# e2e_click_at <x> <y>: the pointer glides there and clicks.
e2e_click_at() {
  e2e_glide "$1" "$2" 12
  sleep 0.2
  xdotool click 1
  sleep 0.3
}

# The headers of the simple brush panel, the colour group and the sample brushes, as they stand
# before anything unfolds.
line_of header51
read -r px py <<<"$value"
line_of header40
read -r cx cy <<<"$value"
line_of header9
read -r sx sy <<<"$value"
xdotool mousemove 600 500

# Unfold the sample brushes and press the fifth.
e2e_click_at "$sx" "$sy"
line_of row5
read -r rx ry <<<"$value"
e2e_click_at "$rx" "$ry"
e2e_poll 100 "the program ended after the sample press" grep -q '^size 120$' "$out" ||
  fail "the size slider does not read 120 after the fifth sample ($(grep '^size' "$out" | tail -1))"

# Fold the colour group, then unfold the simple brush panel above it.
e2e_click_at "$cx" "$cy"
e2e_click_at "$px" "$py"

# A stroke across the middle of the picture, then Ctrl+S.
line_of view
read -r zoom left top right bottom <<<"$(grep '^view ' "$out" | tail -1 | cut -d' ' -f2-)"
echo "canvas at $left,$top - $right,$bottom, zoom $zoom"
cy=$(((top + bottom) / 2))
e2e_glide "$((left + 100))" "$cy" 10
e2e_stroke "$((left + 100))" "$cy" 30
sleep 1
import -window root "$keep/column.png" || echo "note: no screenshot"
convert "$keep/column.png" -crop 160x930+0+0 +repage "$keep/column_only.png" 2>/dev/null || true
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" "$zoom" <<'PY' || fail "the saved stroke does not span the 120-pixel brush"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
zoom = float(sys.argv[2])
pixels = np.asarray(psd.composite().convert("RGB"), dtype=np.int32)
dark = pixels.sum(axis=2) < 3 * 250
rows = np.nonzero(dark.any(axis=1))[0]
assert rows.size, "no stroke in the saved picture"
span = rows[-1] - rows[0] + 1
print(f"dark rows {rows[0]}..{rows[-1]}: {span} rows (zoom {zoom})")
assert 110 <= span <= 126, f"the stroke spans {span} rows, not the 120 of the brush"
PY
echo "ok   brush panels of the left column (screenshot: $keep/column.png)"
