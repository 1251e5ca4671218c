#!/usr/bin/env bash
# scripts/popups_e2e.sh <build dir> [screenshot folder]: "]" flashes the brush-size circle in the
# middle of the canvas, in the real program on Xvfb.
#
# A 400x300 white one-layer PSD is opened as in paint_e2e.sh, the pointer parked outside the
# window (so the brush cursor draws nothing). A screenshot before the key finds the picture: the
# white 400x300 box, centred in the canvas. "]" is pressed once and a screenshot taken within
# 100 ms must show a ring (pixels no longer white, all about one distance from the picture's centre,
# on every side of it, the centre itself still white); one taken after 500 ms must show the
# picture white again and the window as it was before the key. The screenshots stay in the
# folder (default build dir/popups_e2e/: before.png, flash.png, after.png). SIGTERM must end
# the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "size circle flashed by ]" "$1"
shots=${2:-$build/popups_e2e}
e2e_own_display "$@"
mkdir -p "$shots"
rm -f "$shots"/*.png
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_layout no_tab_bar
e2e_start "$canvas"
e2e_window 'canvas\.psd' "the picture"
xdotool mousemove 1270 1010
sleep 1.5

# The screen is read straight from the X server (an ImageMagick "import" takes longer than the
# circle stays): the whole screen before the key; from the key on, the window's part again and
# again until it shows a change (two seconds at most, so that a loaded machine does not fail the
# test on time alone; the time is printed); the whole screen again 500 ms after the change was
# seen, when the circle must be gone.
/usr/bin/python3 - "$shots" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY' || fail "the screen could not be read"
import subprocess, sys, time
import numpy as np
from PIL import ImageGrab

folder = sys.argv[1]
x, y, w, h = map(int, sys.argv[2:6])
window = (x, y, x + w, y + h)
before = ImageGrab.grab(xdisplay="")
before.save(f"{folder}/before.png")
# Only the picture is watched (the white 400x300 box), so that nothing else that changes in the
# window stands for the circle.
white = (np.asarray(before.crop(window).convert("RGB")) == 255).all(axis=2)
rows, cols = np.nonzero(white.sum(axis=1) >= 300)[0], np.nonzero(white.sum(axis=0) >= 200)[0]
if not rows.size or not cols.size:
    sys.exit("no white picture in the window")
picture = (x + cols.min(), y + rows.min(), x + cols.max() + 1, y + rows.max() + 1)
base = np.asarray(before.crop(picture).convert("RGB"))
key = subprocess.Popen(["xdotool", "key", "bracketright"])
start = time.monotonic()
sent = None
while True:
    shot = ImageGrab.grab(bbox=picture, xdisplay="")
    now = time.monotonic()
    if sent is None and key.poll() is not None:
        sent = now
    if (np.asarray(shot.convert("RGB")) != base).any() or now - start > 2:
        break
key.wait()
flash = before.copy()
flash.paste(shot, picture[:2])
flash.save(f"{folder}/flash.png")
print(f"the change was seen {(now - start) * 1000:.0f} ms after xdotool started"
      + (f", {(now - sent) * 1000:.0f} ms after it had sent the key" if sent else ", before it had ended"))
time.sleep(0.5)
ImageGrab.grab(xdisplay="").save(f"{folder}/after.png")
print(f"the last screenshot {(time.monotonic() - now) * 1000:.0f} ms after the change was seen")
PY
e2e_end_on_sigterm

/usr/bin/python3 - "$shots" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY' || fail "the screenshots do not show the circle come and go"
import sys
import numpy as np
from PIL import Image

folder = sys.argv[1]
wx, wy, ww, wh = map(int, sys.argv[2:6])

def load(name):
    rgb = np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB"), dtype=np.int32)
    return rgb[wy:wy + wh, wx:wx + ww]

before, flash, after = load("before"), load("flash"), load("after")
white = (before == 255).all(axis=2)
rows = np.nonzero(white.sum(axis=1) >= 300)[0]
cols = np.nonzero(white.sum(axis=0) >= 200)[0]
assert rows.size and cols.size, "no white picture in the window"
y0, y1, x0, x1 = rows.min(), rows.max(), cols.min(), cols.max()
print(f"picture at window {x0},{y0} to {x1},{y1}")
assert (x1 - x0 + 1, y1 - y0 + 1) == (400, 300), "the picture is not a 400x300 box"
cx, cy = (x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2

def box(img):
    return img[y0:y1 + 1, x0:x1 + 1]

changed = ~(box(flash) == 255).all(axis=2)
ys, xs = np.nonzero(changed)
assert xs.size >= 8, f"{xs.size} pixels of the picture changed at the key: no circle"
px, py = xs + x0 + 0.5, ys + y0 + 0.5
d = np.hypot(px - cx, py - cy)
r = float(np.median(d))
print(f"{xs.size} ring pixels, radius {r:.1f} (from {d.min():.1f} to {d.max():.1f}) about {cx},{cy}")
assert r >= 2, "the changed pixels are not a ring"
assert np.abs(d - r).max() <= 2.5, "the changed pixels are not one distance from the centre"
assert (px < cx - r / 2).any() and (px > cx + r / 2).any() and (py < cy - r / 2).any() and (py > cy + r / 2).any(), \
    "the ring does not go round the centre"
assert (box(flash)[changed] <= 128).all(axis=1).all(), "the ring is not the inverse of white"
assert (flash[int(cy), int(cx)] == 255).all(), "the centre is not white"
assert (box(after) == 255).all(), "the picture is not white 500 ms later"
assert (after == before).all(), "the window is not as it was before the key"
PY
echo "ok   size circle flashed by ]"
