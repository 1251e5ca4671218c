#!/usr/bin/env bash
# scripts/brush_slider_e2e.sh <build dir>: the size slider of the left panel column's brush group
# dragged in the real program on Xvfb.
#
# A 400x300 white one-layer PSD opens in window 0, placed at the screen's corner, with the left
# column as the shipped first layout has it (the brush groups shown, folded); a click on its
# header unfolds the brush group. A stroke is drawn across the
# upper part of the picture with the brush as it starts. Then the pointer drags the brush group's
# size slider (2049) to the right: while the button is held the canvas shows the brush-size circle
# (screenshot <build dir>/brush_slider_e2e/dragging.png), after the release it shows none
# (released.png), and the brush is larger. A second stroke across the lower part, Ctrl+S, and
# psd-tools must find the lower stroke's dark rows spanning more than the upper one's. The points
# the script cannot know are printed by bin/qv_brush_slider_e2e, which runs as the program does.
# SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "the size slider of the left column" "$1"
e2e_own_display "$@"

keep=$build/brush_slider_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
# The shipped first layout, with window 0 at the screen's corner.
e2e_shipped_layout
grep -q '^panel\[0,0\]\[0\]\.visible=1' "$home/config/layout.cfg" || fail "the shipped layout shows no brush group"
e2e_before_fail() { import -window root "$keep/failed.png" 2>/dev/null || true; }

e2e_launch qv_brush_slider_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
sleep 1

# The brush group is folded in the shipped layout: its header unfolds it.
line_of header0
read -r hx hy <<<"$value"
e2e_glide "$hx" "$hy" 10
sleep 0.2
xdotool click 1
line_of slider
read -r slx sly slw <<<"$value"
line_of view
read -r zoom left top right bottom <<<"$(grep '^view ' "$out" | tail -1 | cut -d' ' -f2-)"
line_of size
size_before=$(grep '^size ' "$out" | tail -1 | cut -d' ' -f2)
echo "slider at $slx,$sly, $slw wide; canvas at $left,$top - $right,$bottom, zoom $zoom; size $size_before"

# screen_y <picture row>
screen_y() { echo $((top + ($1 * (bottom - top)) / 300)); }

# The first stroke, a quarter down the picture.
y1=$(screen_y 75)
e2e_glide "$((left + 60))" "$y1" 10
e2e_stroke "$((left + 60))" "$y1" 30
sleep 0.5

# The slider: pressed near its left end, dragged to two thirds of its width, held.
xdotool mousemove "$((slx + 10))" "$sly"
sleep 0.3
xdotool mousedown 1
sleep 0.1
to=$((slx + slw * 2 / 3))
points=()
for x in $(seq "$((slx + 10))" 4 "$to"); do points+=("$x" "$sly"); done
e2e_moves 0.02 "${points[@]}"
e2e_poll 100 "the program ended during the drag" grep -q '^circle 1$' "$out" ||
  fail "no size circle while the slider is dragged"
sleep 0.5
import -window root "$keep/dragging.png" || echo "note: no screenshot"
xdotool mouseup 1
e2e_poll 100 "the program ended after the release" sh -c "tail -n 20 '$out' | grep '^circle ' | tail -1 | grep -q '^circle 0$'" ||
  fail "the size circle stays after the release"
sleep 0.5
import -window root "$keep/released.png" || echo "note: no screenshot"
size_after=$(grep '^size ' "$out" | tail -1 | cut -d' ' -f2)
echo "size $size_before -> $size_after"
/usr/bin/python3 -c "import sys; sys.exit(0 if float('$size_after') > float('$size_before') else 1)" ||
  fail "the brush is not larger after the drag ($size_before -> $size_after)"

# The second stroke, seven tenths down the picture, then Ctrl+S.
y2=$(screen_y 210)
e2e_glide "$((left + 60))" "$y2" 10
e2e_stroke "$((left + 60))" "$y2" 30
sleep 1
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" "$size_before" "$size_after" <<'PY' || fail "the stroke after the drag is not wider than the one before"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
pixels = np.asarray(psd.composite().convert("RGB"), dtype=np.int32)
dark = pixels.sum(axis=2) < 3 * 250
rows = np.nonzero(dark.any(axis=1))[0]
upper, lower = rows[rows < 130], rows[rows >= 130]
assert upper.size and lower.size, f"strokes missing: upper {upper.size} rows, lower {lower.size} rows"
before, after = upper[-1] - upper[0] + 1, lower[-1] - lower[0] + 1
print(f"upper stroke rows {upper[0]}..{upper[-1]} ({before}), lower {lower[0]}..{lower[-1]} ({after}); "
      f"sizes {sys.argv[2]} -> {sys.argv[3]}")
assert after > before, f"the stroke after the drag spans {after} rows, not more than the {before} before"
PY
echo "ok   the size slider of the left column (screenshots: $keep/dragging.png, $keep/released.png)"
