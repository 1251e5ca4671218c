#!/usr/bin/env bash
# scripts/keys_e2e.sh <build dir> <us|jp> [screenshot]: the bracket keys and a stroke after "save
# as" in the real program, on an X keyboard layout (US or Japanese).
#
# A 400x300 white one-layer PSD is opened as in paint_e2e.sh. D gives black on white; "]" three
# times, a stroke across the picture at row 70; "[" six times, a stroke at row 130. Then
# Ctrl+Shift+S, the path of a new file typed into the save dialog, Return; a stroke at row 190
# (Shift and Ctrl were let go while the dialog had the keyboard: this stroke must paint, not
# erase), and Ctrl+S. The file saved last must hold the first stroke thicker than the second and
# the third stroke dark. The "[" and "]" keys sit on different keys of the two layouts.
#
# It always starts a display of its own with the layout (never the desktop's, whose keymap it
# would change). The X server here does not always
# take a new keymap from setxkbmap (Debian 12's Xvfb keeps the one it started with), so for "jp"
# the server starts from a copy of the XKB files whose default layout is the Japanese one; then
# setxkbmap names the layout, and the server's keymap is checked before any key is pressed.
set -euo pipefail
build=$(cd "$1" && pwd)
layout=$2
shot=${3:-$build/keys_e2e_$layout.png}
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

if [ -z "${QV_KEYS_E2E_DISPLAY:-}" ]; then
  server_args="-screen 0 1280x1024x24"
  if [ "$layout" != us ]; then
    xkb=$(mktemp -d)
    trap 'rm -rf "$xkb"' EXIT
    cp -r /usr/share/X11/xkb/. "$xkb/"
    printf 'default partial alphanumeric_keys\nxkb_symbols "basic" { include "%s" };\n' "$layout" >"$xkb/symbols/us"
    server_args+=" -xkbdir $xkb"
  fi
  status=0
  QV_KEYS_E2E_DISPLAY=1 xvfb-run -a -s "$server_args" "$0" "$build" "$layout" "$shot" || status=$?
  exit $status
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
after=$pics/after.psd

fail() {
  echo "FAIL keys on the $layout layout: $*"
  echo "--- stdout"; cat "$out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$err" 2>/dev/null || true
  exit 1
}

setxkbmap "$layout" || fail "setxkbmap $layout failed"
# The key right of P prints "[" on a US keyboard and "@" on a Japanese one.
case "$layout" in
  us) want=bracketleft ;;
  jp) want=at ;;
  *) fail "no check for the layout" ;;
esac
xkbcomp -xkb "$DISPLAY" - 2>/dev/null | grep -Eq "key <AD11> *\{ *\[ *$want," ||
  fail "the X server's keymap is not the $layout layout"

QV_WHITE_CANVAS=$canvas "$build/bin/q_files_test" --gtest_brief=1 \
  --gtest_filter='psd_seeds.WriteWhiteCanvas' >"$home/canvas.log" 2>&1 ||
  { cat "$home/canvas.log"; fail "the white canvas could not be written"; }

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
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
sleep 1
# The picture is shown centred at 100 %: picture row r is at screen row top + r.
cx=$((X + WIDTH / 2))
top=$((Y + HEIGHT / 2 - 150))

# A horizontal stroke of 40 small moves at picture row $1, from column 80 to 320.
stroke() {
  local y=$((top + $1)) x0=$((cx - 120)) i
  xdotool mousemove "$x0" "$y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  for i in $(seq 1 40); do
    xdotool mousemove "$((x0 + i * 6))" "$y"
    sleep 0.02
  done
  xdotool mouseup 1
  sleep 0.5
}
press() {
  local i
  for i in $(seq "$2"); do
    xdotool key "$1"
    sleep 0.15
  done
}

xdotool mousemove "$cx" "$((top + 20))"
press d 1
press bracketright 3
stroke 70
press bracketleft 6
stroke 130

windows_before=$(xdotool search --onlyvisible --pid "$pid" | wc -l)
xdotool key ctrl+shift+s
for _ in $(seq 300); do
  [ "$(xdotool search --onlyvisible --pid "$pid" | wc -l)" -gt "$windows_before" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at Ctrl+Shift+S"
  sleep 0.1
done
[ "$(xdotool search --onlyvisible --pid "$pid" | wc -l)" -gt "$windows_before" ] || fail "no save dialog"
sleep 1
import -window root "$build/keys_e2e_${layout}_dialog.png" || true
# The dialog's name field has the keyboard; a full path goes wherever the dialog stands.
xdotool type --delay 30 "$after"
sleep 0.3
xdotool key Return
for _ in $(seq 300); do
  [ -s "$after" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended while saving as"
  sleep 0.1
done
[ -s "$after" ] || fail "save as wrote no $after"
sleep 1
stroke 190
xdotool key ctrl+s
for _ in $(seq 300); do
  [ -f "$after.bak" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended while saving"
  sleep 0.1
done
[ -f "$after.bak" ] || fail "Ctrl+S after save as left no $after.bak"
sleep 1
import -window root "$shot" || echo "note: no screenshot"

/usr/bin/python3 - "$after" <<'PY' || fail "the saved picture is not what was painted"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
layers = list(psd)
assert len(layers) == 1, f"{len(layers)} layers"
rgb = np.asarray(layers[0].topil().convert("RGB"), dtype=np.int32)
dark = rgb.sum(axis=2) < 384
def width(row):
    # The stroke's thickness in the middle columns, about its row.
    band = dark[row - 28:row + 28, 150:250]
    rows = np.nonzero(band.any(axis=1))[0]
    return 0 if rows.size == 0 else int(rows.max() - rows.min() + 1)
first, second, third = width(70), width(130), width(190)
print(f"stroke thickness after ']' x3: {first}, after '[' x6: {second}, after save as: {third}")
assert first > 0 and second > 0, "a bracket stroke is missing"
assert first > second, "']' did not make the brush larger than '['"
assert third > 0, "the stroke after save as painted nothing (erased?)"
PY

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
echo "ok   keys on the $layout layout (screenshot $shot)"
