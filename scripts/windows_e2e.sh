#!/usr/bin/env bash
# scripts/windows_e2e.sh <build dir> first_start|dialogs|brush_window: the program's windows as a
# user sees them, with a window manager (openbox) on Xvfb. Each screen gets an X server of its own.
#
# first_start: at 1024x768, 1280x1024, 1366x768, 1600x1000 and 1920x1080, the program (reporting
# window 0's groups, bin/qv_windows_e2e) starts in a data root holding the shipped first layouts
# and no layout.cfg. Every window of the program it maps must lie wholly inside the screen (client
# rectangles from xwininfo, frames from _NET_FRAME_EXTENTS), and most of window 0's canvas must
# show: the start page's grey pixels inside window 0, counted with the other windows of the
# program on the screen, must be at least 90 % of those counted once they are unmapped. Then F4,
# F5, F6, F7 and F8 open the brush-set, brush, colour, layer and navigator windows: all on the
# screen again, no client area of a window wholly inside another window (window 0 aside, which the
# tool windows may stand over), and at least 85 % of the canvas still showing; at 1600x1000 and
# 1920x1080 every group (colour, navigator, layer, tool options, brush, brush set) shows at least
# once, as an unfolded group of window 0's columns or as a tool window, 90 % of it under no other
# window. SIGTERM ends the program; the colour, navigator, layer, tool-option and brush groups
# showed once each before the keys, in window 0's panel columns (read from the layout file the
# program wrote at its end) or as a tool window. Started again, the program shows the same
# windows, each at the place and outer size it had, wholly on the screen. Screenshots:
# <build dir>/windows_e2e/start_<screen>.png, keys_<screen>.png and restart_<screen>.png.
#
# dialogs: at 1600x1000, with the colour, layer, navigator and tool-option windows open across the
# middle of the screen, Ctrl+N, then Ctrl+K, each show a dialog that no other window of the
# program covers (stacking from _NET_CLIENT_LIST_STACKING); F4 maps a brush-set window of at least
# 100x100 visible pixels and F4 again hides it; after a stroke on the new canvas, SIGTERM brings up
# the quit question, which no window of the program covers, and No ends the program with status 0
# and no sanitizer report. Screenshots of each: <build dir>/windows_e2e/*.png.
#
# brush_window: at 1366x768, from the shipped first layouts, F5 shows the brush window, which the
# screen cuts: its last row (the border slider, reported by bin/qv_windows_e2e with the brush's
# border value) lies below the window's client area. The wheel over the window brings it in
# whole; a press on the bar's upper arrow at the window's right edge moves it 20 pixels down and
# the wheel brings it back. Dragged with the mouse, the slider changes the brush's border value;
# after SIGTERM (status 0, no sanitizer report) config/brush.cfg holds the new value for that
# brush. Screenshots: brush_window_cut.png, brush_window_scrolled.png, brush_window_changed.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "windows ($2)" "$1"
mode=$2
keep=$build/windows_e2e
mkdir -p "$keep"

# Without a display: one X server (and window manager) per screen size, this script again on it.
if [ -z "${DISPLAY:-}" ]; then
  case $mode in
    first_start)
      screens="1024x768 1280x1024 1366x768 1600x1000 1920x1080"
      rm -f "$keep"/start_*.png "$keep"/keys_*.png "$keep"/restart_*.png "$keep"/failed_first_start_*.png
      ;;
    dialogs)
      screens="1600x1000"
      rm -f "$keep"/{new_canvas,preferences,brush_set,quit_question}.png "$keep"/failed_dialogs_*.png
      ;;
    brush_window)
      screens="1366x768"
      rm -f "$keep"/brush_window_*.png "$keep"/failed_brush_window_*.png
      ;;
    *) echo "usage: $0 <build dir> first_start|dialogs|brush_window"; exit 2 ;;
  esac
  for screen in $screens; do
    "$e2e_root/scripts/x_server.sh" -s "-screen 0 ${screen}x24 -noreset" "$0" "$1" "$mode" "$screen"
  done
  exit 0
fi
screen=$3
sw=${screen%x*}
sh=${screen#*x}
e2e_home
e2e_before_fail() { import -window root "$keep/failed_${mode}_$screen.png" 2>/dev/null || true; }

e2e_openbox

# check <command> [name]: the program's windows as the window manager stacks them (bottom to top),
# each listed; "inside": all lie wholly on the screen; "uncovered <name>": that window shows whole,
# under no window of the program; "visible <name> <n>": it shows at least n x n pixels and is that
# large; "hidden <name>": it does not show; "client <pattern>": "<id> <x> <y> <w> <h>" of the
# last window whose name matches; "others <pattern>": the ids of every other window shown.
cat >"$home/windows.py" <<'PY'
import re, subprocess, sys

def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout

def windows(pid):
    m = re.search(r'window id # (.*)', run('xprop', '-root', '_NET_CLIENT_LIST_STACKING'))
    out = []
    for wid in (m.group(1).split(', ') if m else []):
        if not re.search(r'= %s$' % pid, run('xprop', '-id', wid, '_NET_WM_PID'), re.M):
            continue
        info = run('xwininfo', '-id', wid)
        num = lambda key: int(re.search(key + r':\s+(-?\d+)', info).group(1))
        ext = re.search(r'= (\d+), (\d+), (\d+), (\d+)', run('xprop', '-id', wid, '_NET_FRAME_EXTENTS'))
        frame = [int(v) for v in ext.groups()] if ext else [0, 0, 0, 0]
        name = re.search(r'"(.*)"', run('xprop', '-id', wid, 'WM_NAME'))
        out.append(dict(id=wid, viewable='IsViewable' in info, x=num('Absolute upper-left X'),
                        y=num('Absolute upper-left Y'), w=num('Width'), h=num('Height'), frame=frame,
                        name=name.group(1) if name else ''))
    return out

def outer(w):
    l, r, t, b = w['frame']
    return (w['x'] - l, w['y'] - t, w['x'] + w['w'] + r, w['y'] + w['h'] + b)

def shown_area(ws, target, sw, sh, rect=None):
    """The pixels of the target's client area (or of the rectangle x, y, w, h inside it) on the
    screen and under no window above it."""
    x, y, w, h = rect or (target['x'], target['y'], target['w'], target['h'])
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, sw), min(y + h, sh)
    if x1 <= x0 or y1 <= y0:
        return 0
    shown = [[True] * (x1 - x0) for _ in range(y1 - y0)]
    above = ws[ws.index(target) + 1:]
    for w in above:
        if not w['viewable']:
            continue
        l, t, r, b = outer(w)
        for y in range(max(t, y0), min(b, y1)):
            row = shown[y - y0]
            for x in range(max(l, x0), min(r, x1)):
                row[x - x0] = False
    return sum(row.count(True) for row in shown)

cmd, pid, sw, sh = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
ws = windows(pid)
shown = [w for w in ws if w['viewable']]
for w in shown if cmd != 'outer' else []:
    print('  %s %-20s client %d,%d %dx%d frame %s' % (w['id'], w['name'][:20], w['x'], w['y'], w['w'], w['h'], w['frame']))
if cmd == 'inside':
    bad = [w['name'] for w in shown if outer(w)[0] < 0 or outer(w)[1] < 0 or outer(w)[2] > sw or outer(w)[3] > sh]
    if bad:
        sys.exit('not wholly on the %dx%d screen: %s' % (sw, sh, ', '.join(bad)))
elif cmd in ('uncovered', 'visible'):
    name = sys.argv[5]
    found = [w for w in shown if w['name'] == name]
    if not found:
        sys.exit('no window "%s" shows' % name)
    w = found[-1]
    area = shown_area(ws, w, sw, sh)
    print('  "%s": %d of its %d pixels show' % (name, area, w['w'] * w['h']))
    if cmd == 'uncovered' and area != w['w'] * w['h']:
        sys.exit('"%s" is covered by another window of the program or lies off the screen' % name)
    least = int(sys.argv[6]) if cmd == 'visible' else 0
    if cmd == 'visible' and (w['w'] < least or w['h'] < least or area < least * least):
        sys.exit('"%s" shows %d pixels, %dx%d: less than %dx%d' % (name, area, w['w'], w['h'], least, least))
elif cmd == 'apart':
    # No window's client area lies wholly inside another window (frame included); the one named
    # may hold others.
    for a in shown:
        for o in shown:
            left, top, right, bottom = outer(o)
            if a is not o and o['name'] != sys.argv[5] and left <= a['x'] and top <= a['y'] \
                    and a['x'] + a['w'] <= right and a['y'] + a['h'] <= bottom:
                sys.exit('"%s" lies wholly inside "%s"' % (a['name'], o['name']))
elif cmd == 'names':
    print('|'.join(w['name'] for w in shown))
elif cmd == 'outer':
    # Each window's name and outer rectangle, one a line, by name.
    for w in sorted(shown, key=lambda w: w['name']):
        print('%s|%d|%d|%d|%d' % ((w['name'],) + outer(w)))
elif cmd == 'groups':
    # Where each group shows: as an unfolded group of window 0's columns (from the driven
    # program's "groups" line) or as its tool window, 90 % of it on the screen under no window
    # above; with "all", a group that shows nowhere fails.
    groups = {'colour': ({40, 41, 50}, 'color'), 'navigator': ({30}, 'navigator'), 'layer': ({20}, 'layer'),
              'tool options': ({60}, 'tool option'), 'brush': ({0, 51}, 'brush'), 'brush set': ({8}, 'brush set')}
    main = [w for w in shown if w['name'] == 'Quorvalin'][-1]
    docked = [[int(v) for v in g.split(':')] for g in sys.argv[5].split()[1:]]
    missing = []
    for what, (ids, window) in groups.items():
        where = []
        for gid, fold, x, y, w, h in docked:
            if gid in ids and not fold and shown_area(ws, main, sw, sh, (x, y, w, h)) * 10 >= w * h * 9:
                where.append('window 0 group %d' % gid)
        for w in shown:
            if w['name'] == window and shown_area(ws, w, sw, sh) * 10 >= w['w'] * w['h'] * 9:
                where.append('the window "%s"' % window)
        print('  %s: %s' % (what, ', '.join(where) or 'nowhere'))
        if not where:
            missing.append(what)
    if missing and sys.argv[6] == 'all':
        sys.exit('shown nowhere: ' + ', '.join(missing))
elif cmd == 'hidden':
    if any(w['name'] == sys.argv[5] for w in shown):
        sys.exit('"%s" still shows' % sys.argv[5])
elif cmd == 'client':
    w = [w for w in shown if re.search(sys.argv[5], w['name'])][0]
    print('%s %d %d %d %d' % (w['id'], w['x'], w['y'], w['w'], w['h']))
elif cmd == 'others':
    keep = [w for w in shown if re.search(sys.argv[5], w['name'])][0]
    print(' '.join(w['id'] for w in shown if w is not keep))
PY
check() { /usr/bin/python3 "$home/windows.py" "$1" "$pid" "$sw" "$sh" "${@:2}"; }
# await_window <pattern> <what it is>: waits a minute at most (times e2e_patience) for a window of
# the program whose name matches, and sets win, x, y, w, h to its id and client rectangle.
await_window() {
  e2e_poll 600 "the program ended while $2 was awaited" window_client "$1" ||
    fail "$2 did not show (waited $e2e_waited)"
}
window_client() {
  local found
  found=$(check client "$1" 2>/dev/null | tail -1) || return 1
  read -r win x y w h <<<"$found"
}

# The shipped first layouts and nothing else: the first start picks one by the screen's size. The
# dialogs' run starts from the first layout with four tool windows opened across the middle of the
# screen, where the dialogs and the question show.
mkdir -p "$home/config"
cp "$e2e_root"/resources/config/layout1024.cfg "$e2e_root"/resources/config/layout1280.cfg \
  "$e2e_root"/resources/config/layout1600.cfg "$home/config/"
if [ "$mode" = dialogs ]; then
  {
    tr -d '\r' <"$e2e_root/resources/config/layout1024.cfg"
    for w in color_form:560:300 layer_form:780:300 navi_form:300:300 tool_option_form:560:600; do
      IFS=: read -r key left top <<<"$w"
      printf '%s\n' "$key.closed=0" "$key.form_left=$left" "$key.form_top=$top"
    done
  } | sed 's/$/\r/' >"$home/config/layout.cfg"
fi
if [ "$mode" != dialogs ]; then
  e2e_launch qv_windows_e2e
  e2e_wait_started e2e_started
else
  e2e_start
fi
await_window '^Quorvalin$' "window 0"
main=$win
canvas="$x $y $w $h"
sleep 1

if [ "$mode" = first_start ]; then
  echo "first start on $screen:"
  check inside || fail "a window lies off the screen"
  import -window root "$keep/start_$screen.png"
  # The start page's grey (0x969696) inside window 0, then with the other windows gone.
  grey() {
    # shellcheck disable=SC2086  # the rectangle's four numbers
    /usr/bin/python3 - "$1" $canvas <<'PY'
import sys
from PIL import Image
import numpy as np
img = np.asarray(Image.open(sys.argv[1]).convert('RGB'))
x, y, w, h = (int(v) for v in sys.argv[2:])
part = img[y:y + h, x:x + w]
print(int(np.all(part == (150, 150, 150), axis=2).sum()))
PY
  }
  with_others=$(grey "$keep/start_$screen.png")
  before_keys=$(check names | tail -1)
  for key in F4 F5 F6 F7 F8; do
    case $key in F4) name='brush set' ;; F5) name=brush ;; F6) name=color ;; F7) name=layer ;; F8) name=navigator ;; esac
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key "$key"
    await_window "^$name\$" "the $name window ($key)"
    sleep 0.3
  done
  sleep 0.5
  echo "after F4 to F8:"
  check inside || fail "after F4 to F8 a window lies off the screen"
  check apart Quorvalin || fail "after F4 to F8 a window hides another"
  import -window root "$keep/keys_$screen.png"
  with_keys=$(grey "$keep/keys_$screen.png")
  echo "where the groups show:"
  enforce=some
  case $screen in 1600x1000 | 1920x1080) enforce=all ;; esac
  check groups "$(grep '^groups' "$out" | tail -1)" "$enforce" || fail "after F4 to F8 a group shows nowhere"
  check outer >"$home/before.txt"
  for other in $(check others '^Quorvalin$' | tail -1); do xdotool windowunmap "$other"; done
  sleep 0.5
  import -window root "$home/alone.png"
  alone=$(grey "$home/alone.png")
  echo "window 0's canvas: $with_others grey pixels show at the start, $with_keys after F4 to F8, of $alone"
  [ "$alone" -gt 10000 ] || fail "window 0 shows no canvas ($alone grey pixels)"
  [ $((with_others * 10)) -ge $((alone * 9)) ] || fail "other windows cover window 0's canvas"
  [ $((with_keys * 20)) -ge $((alone * 17)) ] || fail "the tool windows of F4 to F8 cover window 0's canvas"
  kill -TERM "$pid"
  e2e_await_end "the program did not end on SIGTERM"
  # Each group once: in the visible groups of window 0's visible columns, or as a tool window.
  /usr/bin/python3 - "$home/config/layout.cfg" "$before_keys" <<'PY' || fail "a group shows more than once, or not at all"
import re, sys
keys = dict(l.split('=', 1) for l in open(sys.argv[1], encoding='utf-8').read().splitlines() if '=' in l)
groups = {'colour': {40, 41, 50}, 'navigator': {30}, 'layer': {20}, 'tool options': {60}, 'brush': {0, 51}}
windows = {'colour': 'color', 'navigator': 'navigator', 'layer': 'layer', 'tool options': 'tool option', 'brush': 'brush'}
shown = sys.argv[2].split('|')
for what, ids in groups.items():
    where = ['window 0 column %d group %d' % (slot, g) for slot in range(4) for g in sorted(ids)
             if keys.get('panel[0,%d].visible' % slot) == '1' and keys.get('panel[0,%d][%d].visible' % (slot, g)) == '1']
    where += ['the window "%s"' % n for n in shown if n == windows[what]]
    print('  %s: %s' % (what, ', '.join(where) or 'nowhere'))
    if len(where) != 1:
        sys.exit('the %s group shows %d times' % (what, len(where)))
PY
  e2e_check_exit

  # Started again from the layout it wrote: the same windows at the same places and outer sizes.
  e2e_launch qv_windows_e2e
  e2e_wait_started e2e_started
  for name in Quorvalin 'brush set' brush color layer navigator; do await_window "^$name\$" "the $name window again"; done
  # The windows may still be fitted to the frame once the window manager has drawn one: ten
  # seconds at most for them to settle where they stood.
  as_before() { check outer >"$home/after.txt" && cmp -s "$home/before.txt" "$home/after.txt"; }
  e2e_poll 100 "the program ended after its restart" as_before || true
  echo "started again:"
  check inside || fail "after a restart a window lies off the screen"
  import -window root "$keep/restart_$screen.png"
  diff "$home/before.txt" "$home/after.txt" || fail "after a restart the windows stand elsewhere or at other sizes"
  kill -TERM "$pid"
  e2e_await_end "the program did not end on SIGTERM after the restart"
  e2e_check_exit
  echo "ok   windows: first start on $screen, F4 to F8, started again"
  exit 0
fi

if [ "$mode" = brush_window ]; then
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key F5
  await_window '^brush$' "the brush window (F5)"
  bx=$x by=$y bw=$w bh=$h
  sleep 0.5
  line_of border
  # last_row: rx ry rw rh, the brush's border value and its tool-brush slot, as last reported.
  last_row() { read -r rx ry rw rh value slot <<<"$(grep '^border ' "$out" | tail -1 | cut -d' ' -f2-)"; }
  row_inside() { last_row && [ "$ry" -ge "$by" ] && [ $((ry + rh)) -le $((by + bh)) ]; }
  last_row
  value0=$value
  echo "the brush window's client area: $bx,$by ${bw}x$bh; its last row: $rx,$ry ${rw}x$rh; border $value0 (brush[$slot])"
  [ $((ry + rh)) -gt $((by + bh)) ] || fail "the brush window's last row shows at once: the screen does not cut the window"
  import -window root "$keep/brush_window_cut.png"
  # wheel_down: notches over the window's middle until the last row shows whole.
  wheel_down() {
    for _ in $(seq 30); do
      row_inside && return 0
      xdotool click 5
      sleep 0.2
    done
    row_inside
  }
  e2e_glide "$((bx + bw / 2))" "$((by + bh / 2))" 10
  wheel_down || fail "the wheel did not bring the brush window's last row into it"
  bottom_y=$ry
  # The bar's upper arrow, at the client area's right edge: one step back.
  e2e_glide "$((bx + bw - 8))" "$((by + 7))" 10
  xdotool click 1
  stepped_back() { last_row && [ "$ry" -eq $((bottom_y + 20)) ]; }
  e2e_poll 50 "the program ended" stepped_back ||
    fail "the upper arrow at the brush window's right edge did not move its rows 20 pixels down"
  e2e_glide "$((bx + bw / 2))" "$((by + bh / 2))" 10
  wheel_down || fail "the wheel did not bring the last row back"
  sleep 0.3
  import -window root "$keep/brush_window_scrolled.png"
  echo "scrolled: the last row at $rx,$ry ${rw}x$rh"

  # The border slider dragged from near its left end to three quarters of its width.
  sy=$((ry + rh / 2))
  e2e_glide "$((rx + 10))" "$sy" 10
  sleep 0.2
  xdotool mousedown 1
  points=()
  for sx in $(seq "$((rx + 10))" 4 "$((rx + rw * 3 / 4))"); do points+=("$sx" "$sy"); done
  e2e_moves 0.02 "${points[@]}"
  xdotool mouseup 1
  changed() { last_row && [ "$value" != "$value0" ]; }
  e2e_poll 100 "the program ended" changed || fail "dragging the border slider left the brush's border at $value0"
  sleep 0.3
  import -window root "$keep/brush_window_changed.png"
  last_row
  echo "border $value0 -> $value (brush[$slot])"
  kill -TERM "$pid"
  e2e_await_end "the program did not end on SIGTERM"
  e2e_check_exit
  saved=$(tr -d '\r' <"$home/config/brush.cfg" | sed -n "s/^brush\[$slot\]\.n38=//p")
  [ "$saved" = "$value" ] || fail "brush.cfg keeps brush[$slot].n38=$saved, not the border $value the slider set"
  echo "ok   windows: the brush window cut at $screen, its last row reached by the wheel and its bar, changed and kept"
  exit 0
fi

# dialogs
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+n
await_window '^NewForm$' "the new-canvas dialog"
sleep 0.5
import -window root "$keep/new_canvas.png"
check uncovered NewForm || fail "the new-canvas dialog is covered"
xdotool key Return
await_window 'w=800 h=800' "the new picture"
main=$win
sleep 0.5

xdotool key ctrl+k
await_window '^環境設定$' "the preferences"
sleep 0.5
import -window root "$keep/preferences.png"
check uncovered 環境設定 || fail "the preferences are covered"
xdotool key Escape
e2e_poll 100 "the program ended" check hidden 環境設定 >/dev/null || fail "Esc did not close the preferences"

xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key F4
await_window '^brush set$' "the brush-set window"
sleep 0.5
import -window root "$keep/brush_set.png"
check visible "brush set" 100 || fail "the brush-set window shows too little"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key F4
e2e_poll 100 "the program ended" check hidden "brush set" >/dev/null || fail "F4 again did not hide the brush-set window"

# A stroke across window 0's canvas, below the tool windows, then the quit question.
read -r _ x y w h < <(check client 'w=800 h=800' | tail -1)
e2e_stroke "$((x + w / 3))" "$((y + h * 3 / 4))" 30
sleep 0.5
kill -TERM "$pid"
await_window '^Quorvalin$' "the quit question"
sleep 0.5
import -window root "$keep/quit_question.png"
check uncovered Quorvalin || fail "the quit question is covered"
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key n
e2e_await_end "No did not end the program"
e2e_check_exit
echo "ok   windows: dialogs, F4 and the quit question on $screen"
