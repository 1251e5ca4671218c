#!/usr/bin/env bash
# scripts/open_undo_e2e.sh <build dir> [screenshot folder]: a PNG opened in the real program is on
# screen at once, and a stroke, its undo and its redo are on screen without anything else happening.
#
# The 400x300 PNG (made by ImageMagick) has a red left and a blue right quarter-picture on top and
# white below. The program starts with it in an empty data root on Xvfb with the layout of
# scripts/paint_e2e.sh. Screenshots (ImageMagick's import) are kept in the folder (default build
# dir/open_undo_e2e): opened.png must show the red and the blue block whole, each 200x150 and side
# by side; painted.png a dark stroke across the white half; undone.png the white half white again;
# redone.png the stroke again; undone_again.png white again. The picture is then as it was
# opened, so SIGTERM ends the program with status 0 and no sanitizer report.
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-$build/open_undo_e2e}
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
# ImageMagick's own programs.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$shots"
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
mkdir -p "$home/config" "$home/pictures" "$shots"
picture=$home/pictures/photo.png

fail() {
  echo "FAIL open, paint, undo and redo: $*"
  echo "--- stdout"; cat "$out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$err" 2>/dev/null || true
  exit 1
}

"$convert" \( -size 200x150 'xc:rgb(200,30,40)' -size 200x150 'xc:rgb(30,40,200)' +append \) \
  -size 400x150 xc:white -append -depth 8 "PNG24:$picture" || fail "the PNG could not be made"

printf '%s\r\n' \
  'qvform[0].left=0' 'qvform[0].top=0' 'qvform[0].width=800' 'qvform[0].height=640' \
  'main_form[0].form_left=0' 'main_form[0].form_top=0' \
  'main_form[0].form_width=800' 'main_form[0].form_height=640' \
  'main_form[0].tab_visible=0' 'panel[0,0].visible=0' 'panel[0,1].visible=0' \
  'panel[0,2].visible=0' 'panel[0,3].visible=0' \
  'panel[1,0].visible=0' 'panel[1,1].visible=0' >"$home/config/layout.cfg"

QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/quorvalin" "$picture" >"$out" 2>"$err" &
pid=$!

for _ in $(seq 1200); do
  grep -q '^quorvalin: started$' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
  sleep 0.1
done
grep -q '^quorvalin: started$' "$out" || fail "start-up did not finish"

win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name 'photo\.png' | head -1) ||
  fail "no window shows the picture"
[ -n "$win" ] || fail "no window shows the picture"
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x$HEIGHT"
xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
sleep 1.5

shot() {
  import -window root "$shots/$1.png" || fail "no screenshot $1"
}
# The bounding box WxH+X+Y of the pixels of exactly one colour on a screenshot ("" when none).
box_of() {
  "$convert" "$shots/$1.png" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format '%@' info: 2>/dev/null
}
# The colour of one screen pixel as #RRGGBB.
pixel() {
  "$convert" "$shots/$1.png" -crop "1x1+$2+$3" +repage -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}
# Dark pixels (all channels under 100) within a rectangle WxH+X+Y.
dark_count() {
  "$convert" "$shots/$1.png" -crop "$2" +repage -alpha off -colorspace gray -threshold 40% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

shot opened
red=$(box_of opened 'rgb(200,30,40)')
blue=$(box_of opened 'rgb(30,40,200)')
echo "red block $red, blue block $blue"
[[ $red =~ ^200x150\+([0-9]+)\+([0-9]+)$ ]] || fail "the red block is not on screen whole (box '$red')"
px=${BASH_REMATCH[1]}
py=${BASH_REMATCH[2]}
[ "$blue" = "200x150+$((px + 200))+$py" ] || fail "the blue block is not beside the red one (box '$blue')"
# The white half: from the picture's row 150 down, on the same columns.
white_rect="400x150+$px+$((py + 150))"
[ "$(dark_count opened "$white_rect")" -eq 0 ] || fail "the white half is not white when opened"

# A stroke across the white half at the picture's row 225, from column 80 to 320.
sy=$((py + 225))
sx0=$((px + 80))
xdotool mousemove "$sx0" "$sy"
sleep 0.3
xdotool mousedown 1
sleep 0.1
for i in $(seq 1 40); do
  xdotool mousemove "$((sx0 + i * 6))" "$sy"
  sleep 0.02
done
xdotool mouseup 1
sleep 1

check_stroke() {
  shot "$1"
  local n
  n=$(dark_count "$1" "$white_rect")
  echo "$1: $n dark pixels in the white half"
  if [ "$2" = stroke ]; then
    [ "$n" -ge 100 ] || fail "$1: no stroke on screen ($n dark pixels)"
  else
    [ "$n" -eq 0 ] || fail "$1: the stroke is still on screen ($n dark pixels)"
  fi
  [ "$(pixel "$1" $((px + 20)) $((py + 20)))" = "#C81E28" ] || fail "$1: the red block changed"
  [ "$(pixel "$1" $((px + 380)) $((py + 20)))" = "#1E28C8" ] || fail "$1: the blue block changed"
}

check_stroke painted stroke
xdotool key ctrl+z
sleep 1
check_stroke undone white
xdotool key ctrl+shift+z
sleep 1
check_stroke redone stroke
xdotool key ctrl+z
sleep 1
check_stroke undone_again white

kill -0 "$pid" 2>/dev/null || fail "the program ended"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"
echo "ok   open a PNG, paint, undo and redo on screen"
