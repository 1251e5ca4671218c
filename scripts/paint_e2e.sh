#!/usr/bin/env bash
# scripts/paint_e2e.sh <build dir> [screenshot]: paints a stroke in the real program and saves it.
#
# A 400x300 white one-layer PSD (written by the program's own PSD writer, through the files
# test binary) is opened by the program, started on Xvfb in an empty data root that takes no
# shipped resources (the default brush paints) with a layout that places window 0 at the screen's
# corner. A horizontal stroke of 40 small pointer moves with the
# button held goes through the canvas centre, then Ctrl+S saves. The saved file must hold one
# 400x300 layer with dark pixels on the stroke's rows and none in the top and bottom quarters;
# the ".bak" the save leaves must still be white. A screenshot of the screen is kept (default
# build dir/paint_e2e.png). SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "paint and save" "$1"
shot=${2:-$build/paint_e2e.png}
e2e_own_display "$@"
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_layout no_tab_bar
e2e_without_shipped_files
e2e_start "$canvas"
e2e_window 'canvas\.psd' "the picture"
sleep 1

# The canvas fills the client area and shows the picture centred: the stroke goes through the
# window's centre, from 120 pixels left of it to 120 right, at one row.
e2e_stroke "$((X + WIDTH / 2 - 120))" "$((Y + HEIGHT / 2))" 40
sleep 1
xdotool key ctrl+s
# Wait for the saved file to replace the canvas (the first save leaves the ".bak").
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
import -window root "$shot" || echo "note: no screenshot"

# The picture was just saved: SIGTERM has nothing to ask about and ends the program.
e2e_end_on_sigterm
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

/usr/bin/python3 - "$canvas" "$canvas.bak" <<'EOF' || fail "the saved picture is not what was painted"
import sys
import numpy as np
from psd_tools import PSDImage

def layer_pixels(path):
    psd = PSDImage.open(path)
    layers = list(psd)
    assert len(layers) == 1, f"{path}: {len(layers)} layers"
    layer = layers[0]
    assert (psd.width, psd.height) == (400, 300), f"{path}: picture {psd.width}x{psd.height}"
    assert tuple(layer.size) == (400, 300) and tuple(layer.offset) == (0, 0), \
        f"{path}: layer {layer.size} at {layer.offset}"
    rgb = np.asarray(layer.topil().convert("RGB"), dtype=np.int32)
    return rgb.sum(axis=2)  # 765 is white

saved = layer_pixels(sys.argv[1])
dark = saved < 384
rows = np.nonzero(dark.any(axis=1))[0]
assert rows.size, "no dark pixel in the saved layer"
print(f"dark rows {rows.min()}..{rows.max()}, {int(dark.sum())} dark pixels")
assert not dark[:75].any() and not dark[225:].any(), "dark pixels in the top or bottom quarter"
assert 130 <= rows.min() and rows.max() <= 170, "the stroke is not on the centre rows"
cols = np.nonzero(dark.any(axis=0))[0]
assert cols.max() - cols.min() >= 100, f"the stroke spans columns {cols.min()}..{cols.max()} only"
backup = layer_pixels(sys.argv[2])
assert (backup == 765).all(), "the .bak is not white"
EOF
echo "ok   paint and save"
