#!/usr/bin/env bash
# scripts/lasso_e2e.sh <build dir> [screenshot]: the lasso and the bucket in the real program.
#
# A 400x300 white one-layer PSD is opened in an empty data root on Xvfb, with the lasso in its
# fill sub-mode (n30202=1 in config/qv.cfg) and window 0 at the screen's corner. Where the picture
# shows is read from a screenshot (the white 400x300 rectangle). L picks the lasso; the pointer,
# button held, goes round a square of 340 picture pixels in small moves: from picture (30, -20)
# to (370, 320), so the loop spans the picture's full height and leaves a strip 30 pixels wide
# on either side. K picks the bucket, and a click in the left strip fills it. Ctrl+S saves. The
# saved layer must be dark inside the loop and in the left strip and white in the right strip.
# A screenshot is kept (default build dir/lasso_e2e.png). SIGTERM must end the program with
# status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "lasso and bucket" "$1"
shot=${2:-$build/lasso_e2e.png}
e2e_own_display "$@"
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_layout no_tab_bar
printf '%s\r\n' 'n30202=1' >"$home/config/qv.cfg"
# A failure while the program runs keeps a picture of the screen as it was.
e2e_before_fail() { if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then import -window root "$shot"; fi; }
e2e_start "$canvas"
e2e_window 'canvas\.psd' "the picture"
sleep 1

# The picture's top-left corner on the screen: the white 400x300 rectangle of the first shot.
import -window root "$home/before.png" || fail "no screenshot before drawing"
pos=$(/usr/bin/python3 - "$home/before.png" <<'EOF'
import sys
import numpy as np
from PIL import Image
rgb = np.asarray(Image.open(sys.argv[1]).convert("RGB"), dtype=np.int32)
white = (rgb == 255).all(axis=2)
# The picture is the block of 300 rows that each hold the same run of 400 white pixels.
def runs(flags, length):
    out, start = [], None
    for i, f in enumerate(list(flags) + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            if i - start >= length:
                out.append((start, i))
            start = None
    return out
found = None
for r0, r1 in runs(white.sum(axis=1) >= 400, 300):
    for c0, c1 in runs(white[r0], 400):
        if white[r0:r0 + 300, c0:c0 + 400].all():
            found = (c0, r0)
            break
    if found:
        break
assert found, "no white 400x300 block"
left, top = found
print(left, top)
EOF
) || fail "the white picture is not on the screen"
read -r px py <<<"$pos"
echo "picture at $px,$py on the screen"

xdotool key l
sleep 0.5
# The square, corner by corner, in moves of 4 pixels.
xdotool mousemove "$((px + 30))" "$((py - 20))"
sleep 0.3
xdotool mousedown 1
sleep 0.1
e2e_glide "$((px + 370))" "$((py - 20))" 85
e2e_glide "$((px + 370))" "$((py + 320))" 85
e2e_glide "$((px + 30))" "$((py + 320))" 85
e2e_glide "$((px + 30))" "$((py - 20))" 85
xdotool mouseup 1
sleep 1

xdotool key k
sleep 0.5
xdotool mousemove "$((px + 15))" "$((py + 150))"
sleep 0.3
xdotool click 1
sleep 1
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
import -window root "$shot" || echo "note: no screenshot"

e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" <<'EOF' || fail "the saved picture is not what was drawn"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
layers = list(psd)
assert len(layers) == 1, f"{len(layers)} layers"
layer = layers[0]
assert (psd.width, psd.height) == (400, 300), f"picture {psd.width}x{psd.height}"
assert tuple(layer.size) == (400, 300) and tuple(layer.offset) == (0, 0), f"layer {layer.size} at {layer.offset}"
rgb = np.asarray(layer.topil().convert("RGB"), dtype=np.int32)
total = rgb.sum(axis=2)  # 0 is the drawing colour (black), 765 white
inside = total[:, 36:365]
left = total[:, 0:25]
right = total[:, 376:400]
print(f"inside max {inside.max()}, left strip max {left.max()}, right strip min {right.min()}")
assert (inside < 60).all(), "the loop is not painted with the drawing colour throughout"
assert (left < 60).all(), "the bucket did not fill the left strip with the drawing colour"
assert (right == 765).all(), "paint outside the loop and the bucket's area"
EOF
echo "ok   lasso and bucket"
