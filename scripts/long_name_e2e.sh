#!/usr/bin/env bash
# scripts/long_name_e2e.sh <build dir> [openbox]: save as under a name of 255 bytes, twice, in the
# real program on Xvfb, driven with xdotool (US keyboard layout).
#
# A 400x300 white one-layer PSD is opened. Ctrl+Shift+S, the path of a new picture whose name is
# 255 bytes long ("ppp...p.psd", the longest a folder holds) typed into the save dialog, Return:
# the picture is written under that name. D (black on white) and a stroke across the picture;
# Ctrl+Shift+S again, the same path typed, Return, and the dialog's question whether to replace
# the file answered Yes (Alt+Y). No box of the program reports a failure; the folder holds the
# canvas, the picture and its backup under the name cut to fit beside it, "<242 p>~ed687c56.bak",
# and nothing else. psd-tools reads both: the picture holds the stroke, the backup is white.
# SIGTERM then ends the program (nothing to save) with status 0. With "openbox" the window
# manager runs. Screenshots in <build dir>/long_name_e2e/: replace<_openbox>.png (the question)
# and saved<_openbox>.png (the picture after the second save).
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "save as under a name of 255 bytes" "$1"
e2e_own_display "$@"

wm=${2:-}
keep=$build/long_name_e2e
mkdir -p "$keep"
rm -f "$keep"/*"${wm:+_$wm}".png
e2e_home
canvas=$pics/canvas.psd
name=$(printf 'p%.0s' $(seq 251)).psd
picture=$pics/$name
backup=$pics/$(printf 'p%.0s' $(seq 242))~ed687c56.bak
e2e_white_canvas "$canvas"
e2e_without_shipped_files
e2e_layout no_tab_bar
e2e_before_fail() { import -window root "$keep/failed${wm:+_$wm}.png"; }
[ "$wm" != openbox ] || e2e_openbox

e2e_start "$canvas"
e2e_window 'canvas\.psd' "the picture"
main_win=$win
sleep 1
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))

# A box of the program's own (a failure, a question) titled with its name alone.
program_box() { { xdotool search --all --onlyvisible --pid "$pid" --name '^Quorvalin$' 2>/dev/null || true; } | head -1; }
# The save dialog's question whether to replace a file: the program's newest visible window that
# is neither the picture's nor the dialog's.
question_box() {
  { xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null || true; } |
    grep -vx -e "$main_win" -e "$dialog" | tail -1
}
question_shown() { [ -n "$(question_box)" ]; }

# save_as: Ctrl+Shift+S in the picture's window, the picture's path typed into the dialog's name
# field (which has the keyboard and the proposed name selected), Return; sets dialog.
save_as() {
  xdotool windowactivate "$main_win" 2>/dev/null || xdotool windowfocus "$main_win" 2>/dev/null || true
  sleep 0.3
  local before
  before=$(e2e_windows)
  xdotool key ctrl+shift+s
  e2e_poll 300 "the program ended at Ctrl+Shift+S" e2e_more_windows_than "$before" || fail "no save dialog"
  sleep 1
  dialog=$(xdotool getactivewindow 2>/dev/null || xdotool getwindowfocus 2>/dev/null || true)
  xdotool type --delay 15 "$picture"
  sleep 0.5
  xdotool key Return
}

# 1. Save as under the long name: a new file.
save_as
e2e_poll 300 "the program ended while saving as" test -s "$picture" || fail "save as wrote no picture of 255 bytes"
e2e_window 'pppppppppp' "the picture under its long name"
main_win=$win
sleep 1
[ -z "$(program_box)" ] || fail "a box came up after the first save as"

# 2. A stroke, then save as under the same name: the question, Yes, and the backup.
xdotool mousemove "$((cx - 120))" "$cy"
xdotool key d
sleep 0.2
e2e_stroke "$((cx - 120))" "$cy" 40
sleep 0.5
save_as
e2e_poll 100 "the program ended at the question" question_shown || fail "the dialog did not ask to replace the file"
box=$(question_box)
sleep 0.5
import -window root "$keep/replace${wm:+_$wm}.png" || echo "note: no screenshot"
# Without a window manager nothing hands the box the keyboard: a click on its text does.
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + 20))"
sleep 0.2
xdotool click 1
sleep 0.3
xdotool key alt+y
e2e_poll 300 "the program ended while saving" test -f "$backup" || fail "the second save left no backup $backup"
sleep 1
import -window root "$keep/saved${wm:+_$wm}.png" || echo "note: no screenshot"
[ -z "$(program_box)" ] || fail "a box came up after the second save as"
left=$(find "$pics" -mindepth 1 -not -name canvas.psd -not -name "$name" -not -name "$(basename "$backup")")
[ -z "$left" ] || fail "beside the picture and its backup there is $left"

/usr/bin/python3 - "$picture" "$backup" <<'PY' || fail "the saved picture or its backup is not what was painted"
import sys
import numpy as np
from psd_tools import PSDImage

def dark_pixels(path):
    psd = PSDImage.open(path)
    assert (psd.width, psd.height) == (400, 300), f"{path}: {psd.width}x{psd.height}"
    rgb = np.asarray(psd.composite().convert("RGB"), dtype=np.int32)
    return int((rgb.sum(axis=2) < 384).sum())
picture, backup = dark_pixels(sys.argv[1]), dark_pixels(sys.argv[2])
print(f"dark pixels: picture {picture}, backup {backup}")
assert picture > 200, "the picture holds no stroke"
assert backup == 0, "the backup is not the white picture"
PY

e2e_end_on_sigterm
echo "ok   save as under a name of 255 bytes, twice (screenshots: $keep/)"
