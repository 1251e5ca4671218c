#!/usr/bin/env bash
# scripts/quit_prompt_e2e.sh <build dir> [screenshot]: SIGTERM with unsaved work asks first.
#
# A 400x300 white one-layer PSD (written by the program's own PSD writer, through the files test
# binary) is opened by the program, started in an empty data root on Xvfb with window 0 at the
# screen's corner. A stroke of small pointer moves modifies it; then SIGTERM must not end the
# program at once but bring up the save prompt ("Quorvalin", Yes / No / Cancel), which a
# screenshot keeps (default build dir/quit_prompt_e2e.png). Answered No (its N key), the program
# ends with status 0 and no sanitizer report, and the picture's file is left as it was.
set -euo pipefail
build=$(cd "$1" && pwd)
shot=${2:-$build/quit_prompt_e2e.png}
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
  echo "FAIL quit prompt: $*"
  echo "--- stdout"; cat "$out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$err" 2>/dev/null || true
  exit 1
}

QV_WHITE_CANVAS=$canvas "$build/bin/q_files_test" --gtest_brief=1 \
  --gtest_filter='psd_seeds.WriteWhiteCanvas' >"$home/canvas.log" 2>&1 ||
  { cat "$home/canvas.log"; fail "the white canvas could not be written"; }
[ -s "$canvas" ] || fail "no canvas file"
cp "$canvas" "$home/canvas.orig"

# Window 0 at the screen's corner, 800x640, without panel columns or tab bar.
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
xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
sleep 1

# A stroke through the canvas centre: the picture now has unsaved changes.
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
x0=$((cx - 100))
xdotool mousemove "$x0" "$cy"
sleep 0.3
xdotool mousedown 1
sleep 0.1
for i in $(seq 1 30); do
  xdotool mousemove "$((x0 + i * 6))" "$cy"
  sleep 0.02
done
xdotool mouseup 1
sleep 1

kill -TERM "$pid"
# The prompt is a window of its own whose title is the program's name alone.
box=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Quorvalin$' | head -1) ||
  fail "SIGTERM brought up no save prompt"
[ -n "$box" ] || fail "SIGTERM brought up no save prompt"
kill -0 "$pid" 2>/dev/null || fail "the program ended under its own prompt"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"
# The program keeps running while the question waits.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended while its prompt waited"
# There is no window manager to hand the box the keyboard: a click on its text gives it the
# focus, as a person would, and N is its No key.
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + 12))"
sleep 0.2
xdotool click 1
sleep 0.3
xdotool key n

status=0
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "No did not end the program"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"
cmp -s "$canvas" "$home/canvas.orig" || fail "No changed the picture's file"
[ -e "$canvas.bak" ] && fail "No left a .bak beside the picture"
echo "ok   quit prompt"
