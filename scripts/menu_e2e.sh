#!/usr/bin/env bash
# scripts/menu_e2e.sh <build dir>: opens the Layer menu of window 0 on Xvfb with the X test
# extension's pointer (xdotool), as a person would with the mouse, clicks its new-layer item and
# checks that the picture then has two layers. There is no window manager, so no frame: the
# points are the ones the menu bar and the open list report (bin/qv_menu_e2e prints them). A
# screenshot of the open menu is kept as <build dir>/menu_e2e/menu_open.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "menu click" "$1"
e2e_own_display "$@"

keep=$build/menu_e2e
mkdir -p "$keep"
rm -f "$keep/menu_open.png"
e2e_home
e2e_launch qv_menu_e2e

e2e_await 60 || fail "no window of the program showed (waited $e2e_waited)"

xdotool mousemove 5 5
e2e_to_menu_item title item
sleep 0.3
import -window root "$keep/menu_open.png"
xdotool click 1

line_of layers
layers=$value
e2e_await_end "the program did not end after the click"
[ "$layers" = 2 ] || fail "the picture has $layers layers after the click"
e2e_check_exit
echo "ok   menu click (screenshot of the open menu: $keep/menu_open.png)"
