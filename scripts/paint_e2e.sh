#!/usr/bin/env bash
# scripts/paint_e2e.sh <build dir> [screenshot]: paints a stroke in the real program and saves it.
#
# A 400x300 white one-layer PSD (written by the program's own PSD writer, through the files
# test binary) is opened by the program, started in an empty data root on Xvfb with a layout that
# places window 0 at the screen's corner. A horizontal stroke of 40 small pointer moves with the
# button held goes through the canvas centre, then Ctrl+S saves. The saved file must hold one
# 400x300 layer with dark pixels on the stroke's rows and none in the top and bottom quarters;
# the ".bak" the save leaves must still be white. A screenshot of the screen is kept (default
# build dir/paint_e2e.png). SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
build=$(cd "$1" && pwd)
shot=${2:-$build/paint_e2e.png}
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

# Without a display of its own it starts one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$shot"
fi

home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -n "${QV_KEEP_HOME:-}" ] || rm -rf "$home"
}
trap cleanup EXIT
out=$home/out.log
err=$home/err.log
pics=$home/pictures
mkdir -p "$home/config" "$pics"
canvas=$pics/canvas.psd

fail() {
  echo "FAIL paint and save: $*"
  echo "--- stdout"; cat "$out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$err" 2>/dev/null || true
  exit 1
}

QV_WHITE_CANVAS=$canvas "$build/bin/q_files_test" --gtest_brief=1 \
  --gtest_filter='psd_seeds.WriteWhiteCanvas' >"$home/canvas.log" 2>&1 ||
  { cat "$home/canvas.log"; fail "the white canvas could not be written"; }
[ -s "$canvas" ] || fail "no canvas file"

# Window 0 at the screen's corner, 800x640, without panel columns or tab bar. The layout file
# ends its lines with CR LF like the ones the program writes.
printf '%s\r\n' \
  'qvform[0].left=0' 'qvform[0].top=0' 'qvform[0].width=800' 'qvform[0].height=640' \
  'main_form[0].form_left=0' 'main_form[0].form_top=0' \
  'main_form[0].form_width=800' 'main_form[0].form_height=640' \
  'main_form[0].tab_visible=0' 'panel[0,0].visible=0' 'panel[0,1].visible=0' \
  'panel[0,2].visible=0' 'panel[0,3].visible=0' \
  'panel[1,0].visible=0' 'panel[1,1].visible=0' >"$home/config/layout.cfg"

QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/quorvalin" "$canvas" >"$out" 2>"$err" &
pid=$!

for _ in $(seq 1200); do
  grep -q '^quorvalin: started$' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
  sleep 0.1
done
grep -q '^quorvalin: started$' "$out" || fail "start-up did not finish"

win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name 'canvas\.psd' | head -1) ||
  fail "no window shows the picture"
[ -n "$win" ] || fail "no window shows the picture"
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x$HEIGHT"
xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
sleep 1

# The canvas fills the client area and shows the picture centred: the stroke goes through the
# window's centre, from 120 pixels left of it to 120 right, at one row.
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
x0=$((cx - 120))
xdotool mousemove "$x0" "$cy"
sleep 0.3
xdotool mousedown 1
sleep 0.1
for i in $(seq 1 40); do
  xdotool mousemove "$((x0 + i * 6))" "$cy"
  sleep 0.02
done
xdotool mouseup 1
sleep 1
xdotool key ctrl+s
# Wait for the saved file to replace the canvas (the first save leaves the ".bak").
for _ in $(seq 300); do
  [ -f "$canvas.bak" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended while saving"
  sleep 0.1
done
sleep 1
import -window root "$shot" || echo "note: no screenshot"

# The picture was just saved: SIGTERM has nothing to ask about and ends the program.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"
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
