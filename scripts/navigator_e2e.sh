#!/usr/bin/env bash
# scripts/navigator_e2e.sh <build dir> [screenshot folder]: the navigator of the right column in
# the real program, and the rotate tool with the navigator's rotation row following.
#
# The program (bin/qv_navigator_e2e: quorvalin with a new 4000 x 3000 picture, reporting the
# navigator's place and zoom, the frame's centre, the canvas's middle, the main view's centre and
# angle and the rotation slider's value) starts in an empty data root on Xvfb with the shipped
# first layout moved to the screen's corner, whose right column shows the navigator group. A drag
# inside the navigator's frame 10 px to the right moves the main view's centre by 10 navigator
# pixels in picture pixels (10 / the navigator's zoom), and the frame follows on the screen. Then
# R picks the rotate tool and a drag a quarter turn clockwise round the canvas's middle, starting
# on the canvas, turns the view by 90 degrees; the rotation slider reads 90 (its value is the
# negated angle, modulo a whole turn). Screenshots of the column with its frame are kept (default
# <build dir>/navigator_e2e/). SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "navigator" "$1"
shots=${2:-$build/navigator_e2e}
e2e_own_display "$@"
e2e_home
mkdir -p "$shots"
rm -f "$shots"/*.png
e2e_shipped_layout
grep -q '^panel\[0,1\]\[30\]\.visible=1' "$home/config/layout.cfg" || fail "the shipped layout shows no navigator group"

e2e_before_fail() { import -window root "$shots/failed.png"; }
e2e_launch qv_navigator_e2e
e2e_wait_started e2e_started
e2e_window 'w=4000 h=3000' "the new picture"
sleep 1

line_of navi
read -r nx ny nw nh nz <<<"$value"
line_of frame
read -r fx fy <<<"$value"
line_of canvas
read -r cx cy cw ch <<<"$value"
echo "navigator at $nx,$ny ${nw}x$nh zoom $nz, frame centre $fx,$fy, canvas middle $cx,$cy of ${cw}x$ch"

# The last report of a kind ("centre", "angle"), without its name.
last() { grep "^$1 " "$out" | tail -1 | cut -d' ' -f2-; }
# column_shot <name>: the navigator and the rows below it, as the screen shows them.
column_shot() {
  sleep 0.5
  import -window root -crop "$((nw + 20))x$((nh + 70))+$((nx - 10))+$((ny - 10))" +repage "$shots/$1.png" ||
    fail "no screenshot $1"
}
# frame_at <png> <x>: whether the column's screenshot shows the frame's dark top edge near x
# (screen x; the top edge's colour (120, 100, 100)).
frame_at() {
  /usr/bin/python3 - "$1" "$(($2 - nx + 10))" <<'PYEOF'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x = int(sys.argv[2])
hits = [(px, py) for py in range(img.height) for px in range(max(0, x - 3), min(img.width, x + 4))
        if img.getpixel((px, py)) == (120, 100, 100)]
print(f"{len(hits)} top-edge pixels near column {x}")
sys.exit(0 if hits else 1)
PYEOF
}

column_shot before
frame_at "$shots/before.png" "$fx" || fail "the navigator shows no frame around the view"
read -r c0x c0y <<<"$(last centre)"

# A drag inside the frame, 10 navigator pixels to the right in small steps.
xdotool mousemove "$fx" "$fy"
sleep 0.3
xdotool mousedown 1
sleep 0.1
points=()
for i in $(seq 1 10); do points+=("$((fx + i))" "$fy"); done
e2e_moves 0.03 "${points[@]}"
xdotool mouseup 1
sleep 0.5
moved() { [ "$(last centre)" != "$c0x $c0y" ]; }
e2e_poll 50 "the program ended" moved || fail "the drag in the navigator left the main view's centre at $c0x,$c0y"
read -r c1x c1y <<<"$(last centre)"
/usr/bin/python3 - "$c0x" "$c0y" "$c1x" "$c1y" "$nz" <<'PYEOF' || fail "the main view's centre did not move by 10 navigator pixels"
import sys
c0x, c0y, c1x, c1y, z = map(float, sys.argv[1:])
want = 10 / z
print(f"centre {c0x},{c0y} -> {c1x},{c1y}: moved {c1x - c0x:.3f} x, {c1y - c0y:.3f} y; 10 navigator px = {want:.3f}")
assert abs((c1x - c0x) - want) < 0.5 / z, "wrong distance"
assert abs(c1y - c0y) < 0.5 / z, "moved up or down"
PYEOF
column_shot moved
frame_at "$shots/moved.png" "$((fx + 10))" || fail "the frame did not follow the drag"

# R: the rotate tool; a quarter turn clockwise round the canvas's middle, as far out as the
# canvas allows (the drag must start on the canvas: beside the shipped layout's columns it is
# under 400 px wide).
xdotool key r
sleep 0.5
r=$(((cw < ch ? cw : ch) / 2 - 20))
[ "$r" -ge 60 ] || fail "the canvas (${cw}x$ch) is too small for the rotate drag"
xdotool mousemove "$((cx + r))" "$cy"
sleep 0.3
xdotool mousedown 1
sleep 0.1
# shellcheck disable=SC2046  # the points are words
e2e_moves 0.03 $(/usr/bin/python3 -c "import math
for i in range(1, 31):
    a = math.pi / 2 * i / 30
    print(round($cx + $r * math.cos(a)), round($cy + $r * math.sin(a)))")
xdotool mouseup 1
sleep 0.5
turned() { [ "$(last angle | cut -d' ' -f1)" != 0 ]; }
e2e_poll 50 "the program ended" turned || fail "the rotate drag left the view unturned"
read -r tenths shown <<<"$(last angle)"
/usr/bin/python3 - "$tenths" "$shown" <<'PYEOF' || fail "the view or the rotation slider is not a quarter turn round"
import sys
tenths, shown = int(sys.argv[1]), float(sys.argv[2])
print(f"view angle {tenths / 10} degrees, rotation slider shows {shown}")
# A clockwise quarter turn: the view's angle is -90 (270) degrees, the slider holds its negation.
assert abs((tenths / 10) % 360 - 270) <= 1.5, "not a quarter turn clockwise"
assert abs(shown % 360 - 90) <= 1.5, "the slider does not read 90"
PYEOF
column_shot turned
import -window root "$shots/screen.png" || true

e2e_end_on_sigterm
echo "ok   navigator"
