#!/usr/bin/env bash
# scripts/data_root_e2e.sh <build dir>: the program started on Xvfb in a new, empty data root, as
# `QUORVALIN_HOME=<new folder> ./run` starts it. Every shipped resource (resources/, which the
# build copies beside the executable) must then be in the data root, equal to the build's copy,
# with the note config/resources_copied.txt; window 0 must open in the shipped first layout of the
# 1280 x 1024 screen (998 x 997 at the top left) with the tool box at its right edge, and each of
# the box's fourteen buttons must show its icon. SIGTERM then ends the program with status 0. The
# screenshot is kept as <build dir>/data_root_e2e/start.png, the box cut from it as box.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "an empty data root" "$1"
e2e_own_display "$@"

keep=$build/data_root_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
e2e_before_fail() { import -window root "$keep/failed.png"; }
# The data root is a folder of its own inside the temporary one, which also holds the output.
root=$home/root
mkdir "$root"
QUORVALIN_HOME=$root QT_QPA_PLATFORM=xcb "$build/bin/quorvalin" >"$out" 2>"$err" &
pid=$!
e2e_wait_started e2e_started

# named <title> <what it shows>: waits ten seconds at most for the program's visible window of
# exactly that title and sets its geometry (X, Y, WIDTH, HEIGHT). Window 0 is "Quorvalin"; the
# tool box has no title of its own and the window system gives it the program's name, in lower
# case (xdotool's search folds case, so it cannot tell the two apart).
named() {
  e2e_poll 100 "" window_named "$1" || fail "no window shows $2 (waited $e2e_waited)"
}
window_named() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    if [ "$(xdotool getwindowname "$w")" = "$1" ]; then
      eval "$(xdotool getwindowgeometry --shell "$w")"
      return 0
    fi
  done
  return 1
}
named Quorvalin "window 0"
[ "$X,$Y ${WIDTH}x$HEIGHT" = "0,0 998x997" ] ||
  fail "window 0 stands at $X,$Y, ${WIDTH}x$HEIGHT, not in the first layout (0,0, 998x997)"
named quorvalin "the tool box"
if [ "$X" -lt 998 ] || [ "$X" -gt 1020 ] || [ "$Y" -gt 10 ]; then
  fail "the tool box stands at $X,$Y, not at window 0's right edge"
fi
[ "${WIDTH}x$HEIGHT" = "52x228" ] || fail "the tool box is ${WIDTH}x$HEIGHT, not 52x228"
sleep 1
import -window root "$keep/start.png"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$keep/box.png"

# Each button (25 x 25, in seven pairs down the box, a gap of 2 after the first, third and fifth
# pair) shows something on its face: without an icon it is one flat colour.
/usr/bin/python3 - "$keep/box.png" <<'EOF' || fail "a tool box button shows no icon"
import sys
import numpy as np
from PIL import Image

box = np.asarray(Image.open(sys.argv[1]).convert("RGB"), dtype=np.int32)
s = 25
bare = []
for i, along in enumerate([0, s + 2, 2 * s + 2, 3 * s + 4, 4 * s + 4, 5 * s + 6, 6 * s + 6]):
    for j in (0, 1):
        face = box[along + 3:along + s - 3, j * s + 3:j * s + s - 3].reshape(-1, 3)
        colours, counts = np.unique(face, axis=0, return_counts=True)
        ground = colours[counts.argmax()]
        if (np.abs(face - ground).sum(axis=1) > 60).sum() < 5:
            bare.append(f"pair {i + 1}, {'first' if j == 0 else 'second'}")
assert not bare, "no icon on " + "; ".join(bare)
EOF

e2e_end_on_sigterm

# Every shipped file, whole.
shipped=$(cd "$e2e_root/resources" && find . -type f | sed 's|^\./||' | sort)
n=0
while IFS= read -r f; do
  [ -f "$root/$f" ] || fail "the data root lacks $f"
  cmp -s "$build/bin/$f" "$root/$f" || fail "$f differs from the build's"
  n=$((n + 1))
done <<<"$shipped"
[ -f "$root/config/resources_copied.txt" ] || fail "no config/resources_copied.txt"
if grep -q "data root" "$err"; then fail "the program said the data root lacks files"; fi
echo "ok   an empty data root: $n shipped files copied in, the first layout, the tool box's icons" \
  "(screenshot $keep/start.png)"
