#!/usr/bin/env bash
# scripts/script_guard_e2e.sh <build dir>: a script on which the script engine itself fails while
# compiling, typed into the console of the real program with a changed picture open, costs only
# its run.
#
# The program (bin/qv_script_world_e2e, which also prints the console's points and each run's last
# line) opens a 400x300 white one-layer PSD in an empty data root holding the shipped scripts. The
# console (Script menu) runs a red line along row 150, then
#   array<int> a = {0=0};
# on which the system's engine asserts while compiling: the console must show the line that says
# so (a screenshot is kept as <build dir>/script_guard_e2e.png), then a blue line along row 100
# must run. Ctrl+S saves; psd-tools must read both lines; SIGTERM must end the program with
# status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "a script the engine fails on" "$1"
shot=$build/script_guard_e2e.png
e2e_own_display "$@"
rm -f "$shot"
e2e_home
cp -r "$build/bin/script" "$home/script"
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_shipped_layout

e2e_before_fail() { import -window root "$shot"; }
e2e_launch qv_script_world_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
main_win=$win

e2e_open_script_console

# console_run <n> <text>: the text typed in place of the console's, run; value is the run's last line.
console_run() {
  e2e_glide "$mx" "$my" 12
  xdotool click 1
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 30 "$2"
  e2e_glide "$rx" "$ry" 12
  xdotool click 1
  line_of "ran$1"
  echo "run $1: $value"
}

console_run 1 'set_select_color(200, 0, 0); draw_line(get_active_canvas(), 20, 150, 380, 150);'
[ "$value" = - ] || fail "the red line's script printed '$value'"
console_run 2 'array<int> a = {0=0};'
[ "$value" = "[エラー ] console.vsk: スクリプト エンジンがこのスクリプトのコンパイル中に異常終了しました (SIGABRT)。スクリプトは実行していません。" ] ||
  fail "the console does not say that the engine failed on the script: '$value'"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"
console_run 3 'set_select_color(0, 0, 200); draw_line(get_active_canvas(), 20, 100, 380, 100);'
case "$value" in
  "[OK] "*) ;;
  *) fail "the blue line's script did not end cleanly after the failed one: '$value'" ;;
esac

e2e_save_with_ctrl_s "$main_win" "$canvas"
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
echo "ok   a script the engine fails on (screenshot: $shot)"
