#!/usr/bin/env bash
# scripts/open_undo_e2e.sh <build dir> [screenshot folder]: a PNG opened in the real program is on
# screen at once, and a stroke, its undo and its redo are on screen without anything else happening.
#
# The 400x300 PNG (made by ImageMagick) has a red left and a blue right quarter-picture on top and
# white below. The program starts with it on Xvfb in a data root as scripts/paint_e2e.sh sets up
# (empty, no shipped resources copied in, window 0 at the screen's corner). Screenshots (ImageMagick's import) are kept in the folder (default build
# dir/open_undo_e2e): opened.png must show the red and the blue block whole, each 200x150 and side
# by side; painted.png a dark stroke across the white half; undone.png the white half white again;
# redone.png the stroke again; undone_again.png white again. The picture is then as it was
# opened, so SIGTERM ends the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "open, paint, undo and redo" "$1"
shots=${2:-$build/open_undo_e2e}
# ImageMagick's own programs.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
e2e_own_display "$@"
e2e_home
mkdir -p "$pics" "$shots"
picture=$pics/photo.png

"$convert" \( -size 200x150 'xc:rgb(200,30,40)' -size 200x150 'xc:rgb(30,40,200)' +append \) \
  -size 400x150 xc:white -append -depth 8 "PNG24:$picture" || fail "the PNG could not be made"
e2e_layout no_tab_bar
e2e_without_shipped_files
e2e_start "$picture"
e2e_window 'photo\.png' "the picture"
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
e2e_stroke "$((px + 80))" "$((py + 225))" 40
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
e2e_end_on_sigterm
echo "ok   open a PNG, paint, undo and redo on screen"
