#!/usr/bin/env bash
# scripts/script_depth_e2e.sh <build dir>: the deepest console text that the compile check lets
# through, run from the console of the real program with a changed picture open, leaves the
# program running, and the picture is saved.
#
# The program (bin/qv_script_world_e2e, which also prints each console run's last line) opens a
# 400x300 white one-layer PSD in an empty data root holding the shipped scripts. The console
# (Script menu) runs a red line along row 150. Then texts of N times "{" followed by N times "}",
# pasted into the console from the clipboard (xclip), are run to find by bisection the largest N
# the check accepts: each either runs (no line, or the line that says it ended clean) or is
# refused with the line that the engine failed on it (SIGSEGV); N = 16384 must run and N = 65536
# must be refused. The text of that largest N runs once more (a screenshot is kept as
# <build dir>/script_depth_e2e.png), then a blue line along row 100. Ctrl+S saves; psd-tools must
# read both lines; SIGTERM must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "the deepest console text the check accepts" "$1"
shot=$build/script_depth_e2e.png
e2e_own_display "$@"
command -v xclip >/dev/null || fail "xclip is missing (scripts/deps.sh installs it)"
rm -f "$shot"
e2e_home
cp -r "$build/bin/script" "$home/script"
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_shipped_layout

clip=
e2e_before_fail() {
  import -window root "$shot"
  if [ -n "$clip" ]; then kill "$clip" 2>/dev/null || true; fi
}
e2e_launch qv_script_world_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
main_win=$win

e2e_open_script_console

runs=0
# run_text <how> <what>: the console's text replaced by what <how> puts there ("type" <text> or
# "paste" <file>), then run; value is the run's last line. The pointer glides in fewer moves
# between the two pasted runs of the search, which are many.
run_text() {
  local moves=12
  runs=$((runs + 1))
  if [ "$1" = paste ]; then
    moves=3
    # In the foreground of a process of its own, so that it can be ended once the text is in.
    xclip -quiet -selection clipboard -i "$2" >/dev/null 2>&1 &
    clip=$!
    sleep 0.3
  fi
  e2e_glide "$mx" "$my" "$moves"
  xdotool click 1
  sleep 0.2
  xdotool key ctrl+a
  if [ "$1" = paste ]; then xdotool key ctrl+v; else xdotool type --delay 30 "$2"; fi
  sleep 0.3
  e2e_glide "$rx" "$ry" "$moves"
  xdotool click 1
  line_of "ran$runs"
  if [ -n "$clip" ]; then
    kill "$clip" 2>/dev/null || true
    wait "$clip" 2>/dev/null || true
    clip=
  fi
}

refusal="[エラー ] console.vsk: スクリプト エンジンがこのスクリプトのコンパイル中に異常終了しました (SIGSEGV)。スクリプトは実行していません。"
# accepted <n>: whether the text of n nested blocks runs; fails on any other line.
accepted() {
  python3 -c 'import sys; n = int(sys.argv[1]); sys.stdout.write("{" * n + "}" * n)' "$1" >"$home/blocks.txt"
  run_text paste "$home/blocks.txt"
  case "$value" in
    - | "[OK] "*) echo "$1 levels: run"; return 0 ;;
    "$refusal") echo "$1 levels: refused"; return 1 ;;
    *) fail "the text of $1 nested blocks ended with '$value'" ;;
  esac
}

run_text type 'set_select_color(200, 0, 0); draw_line(get_active_canvas(), 20, 150, 380, 150);'
[ "$value" = - ] || fail "the red line's script printed '$value'"

low=16384
high=65536
accepted "$low" || fail "the text of $low nested blocks was refused"
! accepted "$high" || fail "the text of $high nested blocks was not refused"
while [ $((high - low)) -gt 1 ]; do
  mid=$(((low + high) / 2))
  if accepted "$mid"; then low=$mid; else high=$mid; fi
done
echo "deepest accepted: $low levels of nested blocks"
accepted "$low" || fail "the deepest text, $low levels, was refused when run again"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"

run_text type 'set_select_color(0, 0, 200); draw_line(get_active_canvas(), 20, 100, 380, 100);'
case "$value" in
  - | "[OK] "*) ;;
  *) fail "the blue line's script did not end cleanly after the deepest text: '$value'" ;;
esac

xdotool windowfocus "$main_win" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || fail "Ctrl+S left no $canvas.bak"
sleep 1
e2e_end_on_sigterm

/usr/bin/python3 - "$canvas" <<'PY' || fail "the saved picture is not what the scripts drew"
import sys
import numpy as np
from psd_tools import PSDImage

saved = PSDImage.open(sys.argv[1])
px = np.asarray(saved.composite().convert("RGB"), dtype=np.int32)
print("saved", px.shape[1], "x", px.shape[0])
red = (px[..., 0] >= 150) & (px[..., 1] <= 60) & (px[..., 2] <= 60)
blue = (px[..., 2] >= 150) & (px[..., 0] <= 60) & (px[..., 1] <= 60)
print(f"row 150: {int(red[150, 30:371].sum())} of 341 red; row 100: {int(blue[100, 30:371].sum())} of 341 blue")
assert red[150, 30:371].all(), "the red line is not all along row 150"
assert blue[100, 30:371].all(), "the blue line is not all along row 100"
assert (px[200] == 255).all(), "row 200 is not white"
PY
echo "ok   the deepest console text the check accepts, $low levels (screenshot: $shot)"
