#!/usr/bin/env bash
# scripts/menu_e2e.sh <build dir>: opens the Layer menu of window 0 on Xvfb with the X test
# extension's pointer (xdotool), as a person would with the mouse, clicks its new-layer item and
# checks that the picture then has two layers. There is no window manager, so no frame: the
# points are the ones the menu bar and the open list report (bin/qv_menu_e2e prints them). A
# screenshot of the open menu is kept as <build dir>/menu_e2e/menu_open.png.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

# Without a display of its own it starts one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

keep=$build/menu_e2e
mkdir -p "$keep"
rm -f "$keep/menu_open.png"
home=$(mktemp -d)
trap '[ -n "${QV_KEEP_HOME:-}" ] || rm -rf "$home"' EXIT
out=$home/out.log
err=$home/err.log
QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/qv_menu_e2e" >"$out" 2>"$err" &
pid=$!

fail() {
  echo "FAIL menu click: $*"
  echo "--- stdout"; cat "$out"
  echo "--- stderr"; tail -60 "$err"
  kill -KILL "$pid" 2>/dev/null || true
  exit 1
}

# Sets value to the rest of the program's line "<key> ...", waiting for it for at most a minute.
line_of() {
  for _ in $(seq 600); do
    if grep -q "^$1 " "$out"; then value=$(grep -m1 "^$1 " "$out" | cut -d' ' -f2-); return; fi
    grep -q '^fault ' "$out" && fail "$(grep -m1 '^fault ' "$out")"
    kill -0 "$pid" 2>/dev/null || fail "the program ended before saying '$1'"
    sleep 0.1
  done
  fail "no '$1' line within a minute"
}

# Moves the pointer to a point in steps of a few pixels, as a hand would.
glide() {
  local x0 y0 x1=$1 y1=$2 steps=12 i
  eval "$(xdotool getmouselocation --shell)"
  x0=$X y0=$Y
  for i in $(seq 1 $steps); do
    xdotool mousemove $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
    sleep 0.02
  done
}

timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null \
  || fail "no window of the program showed within a minute"

line_of title
read -r tx ty <<<"$value"
xdotool mousemove 5 5
glide "$tx" "$ty"
xdotool click 1

line_of item
read -r ix iy <<<"$value"
glide "$tx" "$iy"
glide "$ix" "$iy"
sleep 0.3
import -window root "$keep/menu_open.png"
xdotool click 1

line_of layers
layers=$value
status=0
wait "$pid" || status=$?
[ "$layers" = 2 ] || fail "the picture has $layers layers after the click"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"
echo "ok   menu click (screenshot of the open menu: $keep/menu_open.png)"
