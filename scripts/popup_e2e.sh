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
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "layer menu and tab click" "$1"
shot=${2:-$build/popup_e2e.png}
e2e_own_display "$@"
e2e_home
# shellcheck disable=SC2329  # called by fail
e2e_before_fail() { import -window root "$build/popup_e2e_failed.png" 2>/dev/null; }

e2e_white_canvas "$pics/one.psd"
cp "$pics/one.psd" "$pics/two.psd"
# Window 0 at the screen's corner with its tab bar.
e2e_layout tab_bar
e2e_start "$pics/one.psd" "$pics/two.psd"
e2e_window 'two\.psd' "two.psd"
sleep 1

e2e_glide $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
windows_before=$(e2e_windows)
xdotool keydown ctrl
sleep 0.3
xdotool mousedown 3
e2e_poll 100 "" e2e_more_windows_than "$windows_before" || fail "no layer menu"
xdotool mouseup 3
xdotool keyup ctrl
sleep 0.5
import -window root "$build/popup_e2e_menu.png" || true
xdotool key Escape
sleep 0.5
# The tab of one.psd: the second tab of the bar under the menu bar.
e2e_glide $((X + 140)) $((Y + 32))
xdotool click 1
one_current() { xdotool search --all --onlyvisible --pid "$pid" --name 'one\.psd' >/dev/null 2>&1; }
e2e_poll 50 "" one_current || true
import -window root "$shot" || true
one_current || fail "the click on the tab of one.psd did not make it current"

# The pictures are saved or unchanged: SIGTERM ends the program without a question.
kill -TERM "$pid"
e2e_await_end "the program did not end on SIGTERM"
e2e_check_exit
echo "ok   layer menu and tab click (screenshot $shot)"
