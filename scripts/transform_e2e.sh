#!/usr/bin/env bash
# scripts/transform_e2e.sh <build dir>: copy, paste and the free transform in the real program.
#
# A 400x300 white one-layer PSD gets a stroke; Ctrl+A, Ctrl+C and Ctrl+V put a copy of the layer
# on a new layer above it, through the X server's clipboard. Edit > 変形 拡大縮小回転 opens the
# transform window; a drag of 50 pixels to the right in it, then OK, moves the new layer's content;
# Ctrl+S saves. psd-tools must read two layers, the top one's content 50 picture pixels (at the
# window's zoom 1) to the right of the bottom one's. The points the script cannot know (the Edit
# title, the item, the transform window and its OK button) are printed by bin/qv_transform_e2e,
# which runs as the program does. A screenshot with the transform window open is kept as
# <build dir>/transform_e2e/transform_open.png. SIGTERM must end the program with status 0 and no
# sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "copy, paste and transform" "$1"
e2e_own_display "$@"

keep=$build/transform_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_layout no_tab_bar
e2e_before_fail() { import -window root "$keep/failed.png" 2>/dev/null || true; }

e2e_launch qv_transform_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
sleep 1

# A stroke through the canvas centre, then the whole layer copied and pasted.
e2e_stroke "$((X + WIDTH / 2 - 120))" "$((Y + HEIGHT / 2))" 40
sleep 0.5
xdotool key ctrl+a
sleep 0.3
xdotool key ctrl+c
sleep 0.5
# The copy is on the X server's clipboard: another X client reads the whole 400x300 layer there.
seen=$(QT_QPA_PLATFORM=xcb timeout 20 "$build/bin/qv_transform_e2e" --clipboard 2>>"$home/reader.log" || true)
echo "another client reads: $seen"
[ "$seen" = "clipboard 400 300" ] || fail "the copy is not on the X server's clipboard ($seen)"
xdotool key ctrl+v
sleep 0.5

# Edit > 変形 拡大縮小回転 with the pointer.
e2e_to_menu_item edit item
sleep 0.2
xdotool click 1

# The window shows: a drag of 50 pixels to the right from its centre, in small moves.
line_of canvas
read -r cx cy zoom <<<"$value"
line_of ok
read -r okx oky <<<"$value"
echo "transform window centre $cx,$cy zoom $zoom, OK at $okx,$oky"
e2e_glide "$cx" "$cy" 10
sleep 0.2
xdotool mousedown 1
sleep 0.1
points=()
for i in $(seq 1 25); do points+=("$((cx + i * 2))" "$cy"); done
e2e_moves 0.03 "${points[@]}"
sleep 0.2
xdotool mouseup 1
sleep 1.5
import -window root "$keep/transform_open.png" || echo "note: no screenshot"
e2e_glide "$okx" "$oky" 10
sleep 0.2
xdotool click 1
e2e_poll 300 "the program ended with the transform window open" grep -q '^closed$' "$out" ||
  fail "the transform window did not close on OK"
sleep 0.5

e2e_window 'canvas\.psd' "the picture"
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
import -window root "$keep/after_save.png" || echo "note: no screenshot"
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" "$zoom" <<'EOF' || fail "the saved picture is not what was transformed"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
zoom = float(sys.argv[2])
layers = list(psd)
assert len(layers) == 2, f"{len(layers)} layers"

def placed(layer):
    """The layer's pixels (RGBA) on a picture-sized canvas."""
    out = np.zeros((psd.height, psd.width, 4), dtype=np.int32)
    img = layer.topil()
    if img is None:
        return out
    a = np.asarray(img.convert("RGBA"), dtype=np.int32)
    x, y = layer.offset
    h, w = a.shape[:2]
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, psd.width), min(y + h, psd.height)
    out[y0:y1, x0:x1] = a[y0 - y:y1 - y, x0 - x:x1 - x]
    return out

bottom, top = placed(layers[0]), placed(layers[1])
shift = round(50 / zoom)
print(f"bottom layer {layers[0].name!r}, top layer {layers[1].name!r}, expected shift {shift}")
dark = bottom[:, :, :3].sum(axis=2) < 384
assert dark.any(), "no stroke in the bottom layer"
assert (bottom[:, :, 3] == 255).all(), "the bottom layer lost pixels"
# The top layer is the bottom one moved right: same pixels, nothing left of the shift.
assert (top[:, :shift, 3] == 0).all(), "the top layer keeps pixels left of the moved content"
same = (top[:, shift:] == bottom[:, :psd.width - shift]).all(axis=2)
assert same.all(), f"{int((~same).sum())} pixels differ from the bottom layer moved by {shift}"
cols_b = np.nonzero(dark.any(axis=0))[0]
dark_t = (top[:, :, :3].sum(axis=2) < 384) & (top[:, :, 3] > 0)
cols_t = np.nonzero(dark_t.any(axis=0))[0]
print(f"stroke columns bottom {cols_b.min()}..{cols_b.max()}, top {cols_t.min()}..{cols_t.max()}")
assert cols_t.min() - cols_b.min() == shift
EOF
echo "ok   copy, paste and transform (screenshot of the transform window: $keep/transform_open.png)"
