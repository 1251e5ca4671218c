#!/usr/bin/env bash
# scripts/script_hold_e2e.sh <build dir>: a Script menu entry that makes a million live objects,
# run in the real program with a changed picture open, costs only its run.
#
# The program (bin/qv_script_hold_e2e, which also prints the Script menu's points and the
# console's last line once the entry has run) opens a 400x300 white one-layer PSD in an empty data
# root holding the shipped scripts and, as the user's first entry (script/menu/user_list.txt),
#   class N { N@ next; }
#   void go() { N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }
# which once ended the program in the engine. A stroke through the canvas centre changes the
# picture, then the entry runs from the Script menu: the console must show the line that stops the
# script at the limit on what scripts hold, and the program must then hold nothing of it (a
# screenshot is kept as <build dir>/script_hold_e2e.png). Ctrl+S saves; psd-tools must read the
# stroke; SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "a million live objects from the Script menu" "$1"
shot=$build/script_hold_e2e.png
e2e_own_display "$@"
rm -f "$shot"
e2e_home
cp -r "$build/bin/script" "$home/script"
cat >"$home/script/menu/million.vsk" <<'VSK'
class N { N@ next; }
void go() { N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }
VSK
printf 'million.vsk go #百万\r\n' >"$home/script/menu/user_list.txt"
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_layout no_tab_bar

e2e_before_fail() { import -window root "$shot"; }
e2e_launch qv_script_hold_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
main_win=$win
sleep 1

# The canvas fills the client area and shows the picture centred: the stroke goes through the
# window's centre.
e2e_stroke "$((X + WIDTH / 2 - 120))" "$((Y + HEIGHT / 2))" 40
sleep 0.5

e2e_to_menu_item title item
sleep 0.2
xdotool click 1
line_of ran
echo "console: $value"
[ "$value" = "[エラー ] million.vsk(1, 14): スクリプトのオブジェクトとハンドルが 250000 を超えるため止めました" ] ||
  fail "the console does not say that the script was stopped at the limit: '$value'"
line_of held
[ "$value" = 0 ] || fail "the scripts still hold $value after the stopped run"
# The console is moved off the picture (as a hand would drag it), keeping its output in sight.
line_of console
xdotool windowmove "$value" "$((X + WIDTH + 10))" "$Y"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"

e2e_ctrl_s_saves
# The picture was just saved: SIGTERM has nothing to ask about and ends the program.
e2e_end_on_sigterm

/usr/bin/python3 - "$canvas" "$canvas.bak" <<'PY' || fail "the saved picture is not what was painted"
import sys
import numpy as np
from psd_tools import PSDImage

def layer_sums(path):
    layers = list(PSDImage.open(path))
    assert len(layers) == 1, f"{path}: {len(layers)} layers"
    return np.asarray(layers[0].topil().convert("RGB"), dtype=np.int32).sum(axis=2)  # 765 is white

dark = layer_sums(sys.argv[1]) < 384
rows = np.nonzero(dark.any(axis=1))[0]
assert rows.size, "no dark pixel in the saved layer"
print(f"the stroke: rows {rows.min()}..{rows.max()}, {int(dark.sum())} dark pixels")
assert 130 <= rows.min() and rows.max() <= 170, "the stroke is not on the centre rows"
assert (layer_sums(sys.argv[2]) == 765).all(), "the .bak is not white"
PY
echo "ok   a million live objects from the Script menu (screenshot: $shot)"
