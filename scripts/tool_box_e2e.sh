#!/usr/bin/env bash
# scripts/tool_box_e2e.sh <build dir> [openbox]: the tool box of the real program on Xvfb, driven
# with the X test extension's pointer and keyboard (xdotool) at the points bin/qv_tool_box_e2e
# reports.
#
# The data root holds the shipped icons and a layout file that places window 0 at the screen's
# corner and the tool box beside it. A click on
# the box's zoom button selects the zoom tool (the settings file then holds n10001=9 once SIGTERM
# ends the program); Tab in window 0 hides the box and a second Tab shows it again; Window >
# ﾚｲｱｳﾄ保存 > 1 writes config/layout1.cfg. The box's client area, cut from a screenshot once it is
# back, must equal tests/data/images/tool_box_e2e.png (our icons, the zoom button down, the default
# colours, no text): QV_TOOL_BOX_REFERENCE=1 writes that reference instead. Last, the pointer
# rests on the brush button while window 0 has the keyboard: the hint ブラシツール(B) shows, in a
# tooltip window of the program beside the pointer (screenshot hint.png).
# With "openbox" the window manager runs, window 0 is made the active window and only the hint is
# looked for (screenshot hint_openbox.png). Screenshots are kept in <build dir>/tool_box_e2e/.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "tool box" "$1"
e2e_own_display "$@"

wm=${2:-}
keep=$build/tool_box_e2e
reference=$e2e_root/tests/data/images/tool_box_e2e.png
mkdir -p "$keep"
if [ "$wm" = openbox ]; then rm -f "$keep"/hint_openbox.png; else rm -f "$keep"/*.png; fi
e2e_home
# The shipped icons, which the box's buttons show.
cp -r "$e2e_root/resources/icon" "$home/icon"
e2e_layout no_tab_bar
printf '%s\r\n' 'tool_box_form.form_left=900' 'tool_box_form.form_top=100' >>"$home/config/layout.cfg"
e2e_before_fail() { import -window root "$keep/failed${wm:+_$wm}.png"; }
[ "$wm" != openbox ] || e2e_openbox

# hint_shows <screenshot>: the pointer glides onto the brush button and rests there; the program
# must say that it shows the hint ブラシツール(B), and a tooltip window of the program must show
# beside the pointer.
hint_shows() {
  local w x y
  line_of brush
  read -r x y <<<"$value"
  e2e_glide "$x" "$y" 12
  e2e_poll 100 "the program ended while the pointer rested on the brush button" grep -qx 'tip ブラシツール(B)' "$out" ||
    fail "no hint ブラシツール(B) on the brush button"
  sleep 0.3
  import -window root "$1"
  for w in $(xdotool search --onlyvisible --pid "$pid"); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP || continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "hint window $WINDOW at $X,$Y size ${WIDTH}x$HEIGHT, the pointer at $x,$y"
    [ "$X" -ge $((x - 100)) ] && [ "$X" -le $((x + 100)) ] && [ "$Y" -ge $((y - 100)) ] && [ "$Y" -le $((y + 100)) ] ||
      fail "the hint window stands at $X,$Y, away from the pointer at $x,$y"
    return 0
  done
  fail "no tooltip window of the program shows"
}

e2e_launch qv_tool_box_e2e
e2e_wait_started e2e_started
e2e_await 60 || fail "no window of the program showed (waited $e2e_waited)"

line_of box
read -r bx by bw bh <<<"$value"
line_of tool
[ "$value" = 2 ] || fail "the start tool is $value, not the brush (2)"
if [ "$wm" = openbox ]; then
  line_of main
  xdotool windowactivate --sync "$value" || fail "window 0 could not be made the active window"
  xdotool mousemove 400 300
  hint_shows "$keep/hint_openbox.png"
  e2e_end_on_sigterm
  echo "ok   tool box hint under openbox (screenshot $keep/hint_openbox.png)"
  exit 0
fi
line_of zoom
read -r zx zy <<<"$value"
xdotool mousemove 600 400
e2e_glide "$zx" "$zy" 12
sleep 0.2
xdotool click 1
e2e_poll 100 "the program ended after the click" grep -q '^tool 9$' "$out" \
  || fail "the zoom button did not select the zoom tool"
# Away from the box, so that no button shows the pointer over it.
e2e_glide 400 300 12
import -window root "$keep/zoom_selected.png"

line_of main
xdotool windowfocus "$value" 2>/dev/null || true
sleep 0.2
xdotool key Tab
line_of hidden
sleep 0.5
import -window root "$keep/box_hidden.png"
xdotool key Tab
line_of shown
sleep 1
import -window root "$keep/box_shown.png"

# The box as it stands again, against its reference.
import -window root -crop "${bw}x${bh}+${bx}+${by}" +repage "$keep/box.png"
if [ -n "${QV_TOOL_BOX_REFERENCE:-}" ]; then
  cp "$keep/box.png" "$reference"
  echo "note: wrote the reference $reference"
fi
/usr/bin/python3 - "$keep/box.png" "$reference" <<'EOF' || fail "the tool box does not look as its reference"
import sys
import numpy as np
from PIL import Image

shot = np.asarray(Image.open(sys.argv[1]).convert("RGB"), dtype=np.int32)
ref = np.asarray(Image.open(sys.argv[2]).convert("RGB"), dtype=np.int32)
assert shot.shape == ref.shape, f"the box is {shot.shape[1]}x{shot.shape[0]}, the reference {ref.shape[1]}x{ref.shape[0]}"
diff = np.abs(shot - ref).sum(axis=2)
bad = np.argwhere(diff > 0)
assert bad.size == 0, f"{len(bad)} pixels differ, the first at x={bad[0][1]} y={bad[0][0]}"
EOF

line_of window
read -r wx wy <<<"$value"
e2e_glide "$wx" "$wy" 12
sleep 0.2
xdotool click 1
line_of save
read -r sx sy <<<"$value"
e2e_glide "$wx" "$sy" 12
e2e_glide "$sx" "$sy" 12
line_of one
read -r ox oy <<<"$value"
# Along the parent's row into the submenu, then down to its item.
e2e_glide "$ox" "$sy" 12
e2e_glide "$ox" "$oy" 12
sleep 0.3
import -window root "$keep/save_layout_menu.png"
xdotool click 1
e2e_poll 100 "the program ended after the layout click" test -f "$home/config/layout1.cfg" \
  || fail "Window > ﾚｲｱｳﾄ保存 > 1 wrote no config/layout1.cfg"
tr -d '\r' <"$home/config/layout1.cfg" | grep -q '^tool_box_form.form_left=900$' \
  || fail "config/layout1.cfg does not hold the tool box's place"

e2e_glide 400 300 12
hint_shows "$keep/hint.png"

e2e_end_on_sigterm
stored=$(tr -d '\r' <"$home/config/qv.cfg" | sed -n 's/^n10001=//p')
[ "$stored" = 9 ] || fail "the settings file holds n10001=$stored, not the zoom tool (9)"
echo "ok   tool box (screenshots: $keep)"
