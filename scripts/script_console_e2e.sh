#!/usr/bin/env bash
# scripts/script_console_e2e.sh <build dir> [display_lost|minimised|give_back [openbox]]: opens the script console
# from the Script menu of window 0 on Xvfb with the X test extension's pointer and keyboard
# (xdotool), types a line of script into it, presses 実行 and checks the console's output; the
# points come from bin/qv_script_console_e2e. A screenshot of the console showing the output is
# kept as <build dir>/script_console_e2e.png. Then a script that draws on the picture and never
# ends: SIGTERM must stop it with its console line, then ask to save the changed picture (a
# screenshot of both is kept as <build dir>/script_console_e2e_sigterm.png); No ends the program
# with status 0.
#
# With display_lost, on an X server of its own (scripts/x_server.sh, which it ends): a script that never ends runs, then the server
# ends, as a session's display goes away. The program must end as Qt ends a program whose display
# is gone (status 1), with no fault on the way out, instead of running on without a display.
#
# With minimised, under openbox: bin/qv_script_world_e2e (which also reports each console run's
# last line and the console's X window) on a 400x300 white canvas; the console draws a red line
# along row 150, is minimised (xdotool windowminimize), and Script > スクリプト コンソール is chosen
# in window 0: the console must show again and take the keys without a click, Ctrl+A, Delete and a
# script drawing a blue line along row 100 landing in its text area (as shortcuts in window 0 they
# would erase the red line). A screenshot of the console back with that text is kept as
# <build dir>/script_console_e2e_minimised.png. 実行 draws the blue line; Ctrl+S saves, and
# psd-tools must read both lines on white.
#
# With give_back (and openbox as the window manager when asked), bin/qv_script_world_e2e on a
# 400x300 white canvas: the console runs
#   puts("c3f run"); } final class D { ... ~D() { if (g !is null) { g.insertLast(D(n + 1)); ... } } }
#   int count = 0; array<D@> g = {D(0)}; void zz() {
# whose global array, given back once the run is over, once made its elements' destructors put
# new elements into it without end, the program spinning and saying nothing. The console must show
# "c3f run", then the line stopping the destructor (a screenshot is kept as
# <build dir>/script_console_e2e_give_back[_openbox].png). The next console line, drawing a line
# along row 150, must run clean; Ctrl+S saves and psd-tools must read the line on white.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "script console" "$1"
mode=${2:-sigterm}
if [ "$mode" = display_lost ]; then
  e2e_what="script console (display lost)"
  # An X server this script may end: one of its own, never the desktop's.
  if [ -z "${QV_X_SERVER_PID:-}" ]; then
    exec "$e2e_root/scripts/x_server.sh" -s "$e2e_screen" "$0" "$@"
  fi
  xvfb=$QV_X_SERVER_PID
  e2e_home
  # Leaks are not asked about: a program ended by Qt's exit() on the way keeps what it holds.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
elif [ "$mode" = minimised ]; then
  e2e_what="script console (minimised, openbox)"
  e2e_own_display "$@"
  e2e_openbox
  e2e_script_world "$build/script_console_e2e_minimised.png"
elif [ "$mode" = give_back ]; then
  wm=${3:-}
  e2e_what="script console (a give-back whose destructors append${wm:+, $wm})"
  e2e_own_display "$@"
  [ "$wm" != openbox ] || e2e_openbox
  shot=$build/script_console_e2e_give_back${wm:+_$wm}.png
  rm -f "$shot"
  e2e_script_world "$shot"
else
  e2e_own_display "$@"
  e2e_home
fi

if [ "$mode" = minimised ]; then
  shot=$build/script_console_e2e_minimised.png
  rm -f "$shot"
  xdotool mousemove 5 5
  e2e_open_script_console
  e2e_console_run 1 'set_select_color(200, 0, 0); draw_line(get_active_canvas(), 20, 150, 380, 150);'
  [ "$value" = - ] || fail "the red line's script printed '$value'"
  line_of console
  console_win=$value
  # shown: the console's window is on the screen (mapped, and not hidden by the window manager).
  # shellcheck disable=SC2317  # called through e2e_poll
  shown() {
    xwininfo -id "$console_win" | grep -q IsViewable && ! xprop -id "$console_win" _NET_WM_STATE | grep -q HIDDEN
  }
  xdotool windowminimize "$console_win"
  e2e_poll 100 "the program ended when its console was minimised" eval '! shown' || fail "the console did not minimise"
  xdotool windowactivate --sync "$main_win" || fail "window 0 could not be made the active window"
  # Script > スクリプト コンソール, where the first opening found it.
  e2e_glide "$tx" "$ty" 12
  xdotool click 1
  sleep 0.5
  e2e_glide "$tx" "$iy" 12
  e2e_glide "$ix" "$iy" 12
  sleep 0.2
  xdotool click 1
  e2e_poll 100 "the program ended when the console's entry was chosen" shown ||
    fail "the console's entry left it minimised"
  sleep 0.5
  # Keys, no click: they must go to the console's text area.
  xdotool key ctrl+a Delete
  xdotool type --delay 30 'set_select_color(0, 0, 200); draw_line(get_active_canvas(), 20, 100, 380, 100);'
  sleep 0.5
  import -window root "$shot" || echo "note: no screenshot"
  e2e_glide "$rx" "$ry" 12
  xdotool click 1
  line_of ran2
  [ "$value" = - ] || fail "the blue line's script, typed after the console came back, printed '$value'"
  xdotool windowactivate --sync "$main_win" || true
  e2e_ctrl_s_saves
  e2e_end_on_sigterm
  /usr/bin/python3 - "$canvas" <<'PY' || fail "the saved picture is not the red line and the typed blue one on white"
import sys
import numpy as np
from psd_tools import PSDImage

px = np.asarray(PSDImage.open(sys.argv[1]).composite().convert("RGB"), dtype=np.int32)
red = (px[..., 0] >= 150) & (px[..., 1] <= 60) & (px[..., 2] <= 60)
blue = (px[..., 2] >= 150) & (px[..., 0] <= 60) & (px[..., 1] <= 60)
print(f"row 150: {int(red[150, 30:371].sum())} of 341 red; row 100: {int(blue[100, 30:371].sum())} of 341 blue")
assert red[150, 30:371].all(), "the red line is not all along row 150"
assert blue[100, 30:371].all(), "the blue line is not all along row 100"
assert (px[200] == 255).all() and (px[50] == 255).all(), "rows 50 and 200 are not white"
PY
  echo "ok   $e2e_what (screenshot: $shot)"
  exit 0
fi

if [ "$mode" = give_back ]; then
  xdotool mousemove 5 5
  e2e_open_script_console
  e2e_console_run 1 'puts("c3f run"); } final class D { int n; D(int x) { n = x; } ~D() { if (g !is null) { g.insertLast(D(n + 1)); count++; } } } int count = 0; array<D@> g = {D(0)}; void zz() {'
  [ "$value" = "[エラー ] console.vsk(1, 88): 並べ替え・検索・比較の途中の配列と、要素の作成・コピー・破棄の途中の配列は、長さも順序も変えられないため、スクリプトを止めました" ] ||
    fail "the console does not say why the destructor was stopped: '$value'"
  grep -qx 'out1 c3f run' "$out" || fail "the console does not show the run's own line before the stop"
  sleep 0.3
  import -window root "$shot" || echo "note: no screenshot"
  # The next line runs, clean, and changes the picture.
  e2e_console_run 2 'draw_line(get_active_canvas(), 20, 150, 380, 150);'
  [ "$value" = '[OK] 今回の実行はエラーなしで終わりました。上のエラーは前の実行のものです。' ] ||
    fail "the next console line did not run clean: '$value'"
  xdotool windowactivate --sync "$main_win" 2>/dev/null || true
  e2e_ctrl_s_saves
  e2e_end_on_sigterm
  /usr/bin/python3 - "$canvas" <<'PY' || fail "the saved picture is not the line on white"
import sys
import numpy as np
from psd_tools import PSDImage

px = np.asarray(PSDImage.open(sys.argv[1]).composite().convert("RGB"), dtype=np.int32)
dark = px.sum(axis=2) < 384  # 765 is white
print(f"row 150: {int(dark[150, 30:371].sum())} of 341 dark")
assert dark[150, 30:371].all(), "the line is not all along row 150"
assert (px[100] == 255).all() and (px[200] == 255).all(), "rows 100 and 200 are not white"
PY
  echo "ok   $e2e_what (screenshot: $shot)"
  exit 0
fi

shot=$build/script_console_e2e.png
rm -f "$shot"
# The data root holds the shipped scripts, as the build's own does.
cp -r "$build/bin/script" "$home/script"
e2e_launch qv_script_console_e2e

e2e_await 60 || fail "no window of the program showed (waited $e2e_waited)"

xdotool mousemove 5 5
e2e_open_script_console

# run_typed <text>: the text typed after what the console's text area holds, then 実行 pressed.
run_typed() {
  e2e_glide "$mx" "$my" 12
  xdotool click 1
  sleep 0.2
  xdotool type --delay 40 "$1"
  e2e_glide "$rx" "$ry" 12
  xdotool click 1
}

# an_endless_script_runs: the program is still there, busy with a script that never ends.
an_endless_script_runs() {
  sleep 1.5
  kill -0 "$pid" 2>/dev/null || fail "the program ended under the endless script"
}

if [ "$mode" = display_lost ]; then
  run_typed 'while (true) {}'
  an_endless_script_runs
  kill "$xvfb"
  gone=$(date +%s%N)
  e2e_await_end "the program ran on for a minute after its display was gone"
  echo "the program ended $((($(date +%s%N) - gone) / 1000000)) ms after its display was gone"
  [ "$status" -eq 1 ] || fail "exit status $status, not Qt's 1 for a display that is gone"
  grep -q 'The X11 connection broke' "$err" || fail "the program did not end for its lost display"
  e2e_check_sanitizers
  echo "ok   script console: a display gone under an endless script"
  exit 0
fi

run_typed 'puts("ok");'
line_of output
[ "$value" = ok ] || fail "the console's output reads '$value', not 'ok'"
sleep 0.3
import -window root "$shot"

# After the line that printed "ok": a line drawn on the picture, then a loop without end.
run_typed ' draw_line(get_active_canvas(), 10, 10, 200, 150); while (true) {}'
an_endless_script_runs
stopped='^output \[エラー \] SIGTERM でスクリプトを止めました。$'
grep -q "$stopped" "$out" && fail "the script was stopped before SIGTERM"
kill -TERM "$pid"
sent=$(date +%s%N)
e2e_poll 600 "the program ended before the script's line" grep -q "$stopped" "$out" ||
  fail "SIGTERM did not stop the endless script within a minute"
echo "the script stopped $((($(date +%s%N) - sent) / 1000000)) ms after SIGTERM"
# Then the program's usual answer: the question about the changed picture.
e2e_save_box "after the script, SIGTERM brought up no save question"
sleep 0.5
import -window root "${shot%.png}_sigterm.png" || echo "note: no screenshot"
e2e_answer_no
e2e_await_end "No did not end the program"
e2e_check_exit
echo "ok   script console (screenshots: $shot, ${shot%.png}_sigterm.png)"
