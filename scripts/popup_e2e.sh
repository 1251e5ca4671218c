#!/usr/bin/env bash
# scripts/popup_e2e.sh <build dir> [screenshot]: the layer menu of Ctrl+right-click, then a click
# on a tab, in the real program on Xvfb.
#
# Two white pictures are open in window 0 with its tab bar (one.psd, then two.psd, the current
# one). Ctrl+right press on the canvas opens the layer menu, the release goes to the menu, Escape
# closes it; then a left click on the tab of one.psd must make it current (the window's title
# names it): the layer menu shows, and the press that opened it leaves no capture behind that
# would take the next click.
set -euo pipefail
build=$(cd "$1" && pwd)
shot=${2:-$build/popup_e2e.png}
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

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

fail() {
  import -window root "$build/popup_e2e_failed.png" 2>/dev/null || true
  echo "FAIL layer menu and tab click: $*"
  echo "--- stdout"; cat "$out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$err" 2>/dev/null || true
  exit 1
}

QV_WHITE_CANVAS=$pics/one.psd "$build/bin/q_files_test" --gtest_brief=1 \
  --gtest_filter='psd_seeds.WriteWhiteCanvas' >"$home/canvas.log" 2>&1 ||
  { cat "$home/canvas.log"; fail "the white canvas could not be written"; }
cp "$pics/one.psd" "$pics/two.psd"

# Window 0 at the screen's corner, 800x640, with its tab bar and without panel columns.
printf '%s\r\n' \
  'qvform[0].left=0' 'qvform[0].top=0' 'qvform[0].width=800' 'qvform[0].height=640' \
  'main_form[0].form_left=0' 'main_form[0].form_top=0' \
  'main_form[0].form_width=800' 'main_form[0].form_height=640' \
  'main_form[0].tab_visible=1' 'panel[0,0].visible=0' 'panel[0,1].visible=0' \
  'panel[0,2].visible=0' 'panel[0,3].visible=0' \
  'panel[1,0].visible=0' 'panel[1,1].visible=0' >"$home/config/layout.cfg"

QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/quorvalin" "$pics/one.psd" "$pics/two.psd" >"$out" 2>"$err" &
pid=$!
for _ in $(seq 1200); do
  grep -q '^quorvalin: started$' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
  sleep 0.1
done
grep -q '^quorvalin: started$' "$out" || fail "start-up did not finish"
win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name 'two\.psd' | head -1) ||
  fail "no window shows two.psd"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowfocus "$win" 2>/dev/null || true
sleep 1

# Small steps to a point, as a hand moves.
glide() {
  local x0 y0 i
  eval "$(xdotool getmouselocation --shell | sed 's/^/m_/')"
  x0=$m_X y0=$m_Y
  for i in $(seq 1 10); do
    xdotool mousemove $((x0 + ($1 - x0) * i / 10)) $((y0 + ($2 - y0) * i / 10))
    sleep 0.02
  done
}
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

glide $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
windows_before=$(windows)
xdotool keydown ctrl
sleep 0.3
xdotool mousedown 3
for _ in $(seq 100); do
  [ "$(windows)" -gt "$windows_before" ] && break
  sleep 0.1
done
[ "$(windows)" -gt "$windows_before" ] || fail "no layer menu"
xdotool mouseup 3
xdotool keyup ctrl
sleep 0.5
import -window root "$build/popup_e2e_menu.png" || true
xdotool key Escape
sleep 0.5
# The tab of one.psd: the second tab of the bar under the menu bar.
glide $((X + 140)) $((Y + 32))
xdotool click 1
for _ in $(seq 50); do
  xdotool search --onlyvisible --pid "$pid" --name 'one\.psd' >/dev/null 2>&1 && break
  sleep 0.1
done
import -window root "$shot" || true
xdotool search --onlyvisible --pid "$pid" --name 'one\.psd' >/dev/null 2>&1 ||
  fail "the click on the tab of one.psd did not make it current"

# The pictures are saved or unchanged: SIGTERM ends the program without a question.
kill -TERM "$pid"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on SIGTERM"
wait "$pid" || true
pid=
grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"
echo "ok   layer menu and tab click (screenshot $shot)"
