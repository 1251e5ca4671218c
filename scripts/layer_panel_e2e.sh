#!/usr/bin/env bash
# scripts/layer_panel_e2e.sh <build dir>: the layer panel in a window of its own, driven with the
# X test extension's pointer (xdotool).
#
# The program (bin/qv_layer_panel_e2e: the real program with a new three-layer picture and the
# layer panel bound to it in a window of its own, printing the panel's points) starts in an empty
# data root with window 0 at the screen's corner. The second row of the list is clicked (its layer
# "L1" becomes current), the opacity slider is dragged from its right end to its middle in small
# moves, and "乗算" is picked from the blend list. The program must report layer L1 current with
# opacity 128 ± 3, the list showing "乗算", and two undo records: one for the whole drag and one
# for the blend mode. A screenshot is kept as <build dir>/layer_panel_e2e.png; SIGTERM, with the
# save question answered "いいえ", must end the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "layer panel" "$1"
shot=$build/layer_panel_e2e.png
e2e_own_display "$@"
rm -f "$shot"
e2e_home
e2e_layout no_tab_bar

e2e_before_fail() { import -window root "$shot"; }
e2e_launch qv_layer_panel_e2e
e2e_wait_started e2e_started
e2e_window '^layer panel$' "the layer panel"

line_of second
read -r rx ry <<<"$value"
line_of slider
read -r sx_right sx_mid sy <<<"$value"
line_of blend
read -r bx by <<<"$value"

# The second row becomes current.
e2e_glide "$rx" "$ry" 10
sleep 0.2
xdotool click 1
sleep 0.5

# The opacity slider: pressed at its right end, dragged to its middle in 20 moves.
e2e_glide "$sx_right" "$sy" 10
sleep 0.2
xdotool mousedown 1
sleep 0.1
e2e_glide "$sx_mid" "$sy" 20
sleep 0.1
xdotool mouseup 1
sleep 0.5

# The blend list opens its menu; "乗算" is picked from it.
e2e_glide "$bx" "$by" 10
sleep 0.2
xdotool click 1
line_of multiply
read -r mx my <<<"$value"
e2e_glide "$mx" "$my" 10
sleep 0.2
xdotool click 1

line_of state
read -r name opacity blend records <<<"$value"
echo "current layer $name, opacity $opacity, blend $blend, undo records $records"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"
e2e_before_fail() { import -window root "$build/layer_panel_e2e_fail.png"; }
# SIGTERM asks whether to save the changed picture in a box of its own, answered No.
kill -TERM "$pid"
e2e_save_box "SIGTERM brought up no save prompt"
sleep 0.5
e2e_answer_no
e2e_await_end "the program did not end on SIGTERM"
e2e_check_exit

[ "$name" = L1 ] || fail "the current layer is $name, not the second row's L1"
[ "$opacity" -ge 125 ] && [ "$opacity" -le 131 ] || fail "opacity $opacity, expected 128 ± 3"
[ "$blend" = "乗算" ] || fail "the blend list shows $blend"
[ "$records" = 2 ] || fail "$records undo records, expected one for the drag and one for the blend mode"
echo "ok   layer panel (screenshot: $shot)"
