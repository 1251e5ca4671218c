#!/usr/bin/env bash
# scripts/start_page_e2e.sh <build dir>: the start page, the preferences and the layout page in
# the real program, in Japanese.
#
# Window 0 is placed at the screen's corner with its start page open ("main_form[0].start") and
# column 0 showing only the "ブラシ 混色" group. A click on the start page's first button must
# make an 800 x 800 picture at 72 dpi in a tab of its own (screenshot start_page.png, then
# new_picture.png); it is saved as a PSD and psd-tools must read 800 x 800. Ctrl+K opens the
# preferences (screenshot preferences.png) and Cancel closes them. The layout page then opens;
# column 0's miniature is clicked, the editor scrolled with its arrow to the "ブラシ 混色" row and
# that group unchecked: the column must then hold no mix control (screenshot layout_page.png).
# The points the script cannot know are printed by bin/qv_start_page_e2e, which runs as the
# program does. Screenshots are kept in <build dir>/start_page_e2e/. SIGTERM must end the program
# with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "start page, preferences and layout page" "$1"
e2e_own_display "$@"

keep=$build/start_page_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
e2e_before_fail() { import -window root "$keep/failed.png" 2>/dev/null || true; }

# Window 0 at the corner, 1000 x 900, its tab bar and start page shown, column 0 with the mix
# group alone, the other columns hidden.
mkdir -p "$home/config"
{
  printf '%s\r\n' \
    'qvform[0].left=0' 'qvform[0].top=0' 'qvform[0].width=1000' 'qvform[0].height=900' \
    'main_form[0].form_left=0' 'main_form[0].form_top=0' \
    'main_form[0].form_width=1000' 'main_form[0].form_height=900' \
    'main_form[0].tab_visible=1' 'main_form[0].start=0' \
    'panel[0,0].visible=1' 'panel[0,1].visible=0' 'panel[0,2].visible=0' 'panel[0,3].visible=0'
  for g in 50 51 40 0 6 7 5 9 3 4 1 8 30 60 20 41; do printf 'panel[0,0][%s].visible=0\r\n' "$g"; done
  printf 'panel[0,0][2].visible=1\r\n'
} >"$home/config/layout.cfg"

e2e_launch qv_start_page_e2e
e2e_wait_started e2e_started
e2e_await 60 || fail "no window of the program showed (waited $e2e_waited)"

line_of button
read -r bx by <<<"$value"
sleep 0.5
import -window root "$keep/start_page.png" || echo "note: no screenshot"
xdotool mousemove 5 5
e2e_glide "$bx" "$by" 12
sleep 0.2
xdotool click 1
line_of picture
echo "picture from the first button: $value"
[ "$value" = "800 800 72" ] || fail "the first button made a picture of $value, not 800 800 at 72 dpi"
e2e_window 'w=800 h=800' "the new picture"
sleep 0.5
import -window root "$keep/new_picture.png" || echo "note: no screenshot"

saved=$pics/start.psd
mkdir -p "$pics"
windows_before=$(e2e_windows)
xdotool key ctrl+shift+s
e2e_poll 300 "the program ended at Ctrl+Shift+S" e2e_more_windows_than "$windows_before" ||
  fail "no save dialog"
sleep 1
xdotool type --delay 30 "$saved"
sleep 0.3
xdotool key Return
e2e_poll 300 "the program ended while saving" test -s "$saved" || fail "save as wrote no $saved"
sleep 1
/usr/bin/python3 - "$saved" <<'PY' || fail "the saved picture is not the start page's size"
import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
print(f"saved: {psd.width} x {psd.height}, {len(list(psd))} layer(s)")
assert (psd.width, psd.height) == (800, 800), (psd.width, psd.height)
PY

e2e_window 'w=800 h=800' "the picture"
xdotool key ctrl+k
line_of cancel
read -r kx ky <<<"$value"
sleep 0.5
import -window root "$keep/preferences.png" || echo "note: no screenshot"
e2e_glide "$kx" "$ky" 12
sleep 0.2
xdotool click 1
line_of prefs_closed

line_of column
read -r cx cy <<<"$value"
e2e_glide "$cx" "$cy" 12
sleep 0.2
xdotool click 1
# The editor's arrow until the mix row is inside it.
for _ in $(seq 60); do
  grep -q '^mix ' "$out" && break
  if grep -q '^down ' "$out"; then
    read -r dx dy <<<"$(grep -m1 '^down ' "$out" | cut -d' ' -f2-)"
    xdotool mousemove "$dx" "$dy"
    sleep 0.05
    xdotool click 1
  fi
  # Long enough for the driver to see the row hold still after each step.
  sleep 0.6
done
line_of mix
read -r mx my <<<"$value"
e2e_glide "$mx" "$my" 10
sleep 0.2
xdotool click 1
line_of mix_hidden
echo "mix controls left in column 0: $value"
[ "$value" = 0 ] || fail "column 0 still holds $value mix controls"
sleep 0.5
import -window root "$keep/layout_page.png" || echo "note: no screenshot"

e2e_end_on_sigterm
echo "ok   start page, preferences and layout page (screenshots in $keep)"
