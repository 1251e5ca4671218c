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
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "quit prompt" "$1"
shot=${2:-$build/quit_prompt_e2e.png}
e2e_own_display "$@"
e2e_home
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
cp "$canvas" "$home/canvas.orig"
e2e_layout no_tab_bar
e2e_start "$canvas"
e2e_window 'canvas\.psd' "the picture"
sleep 1

# A stroke through the canvas centre: the picture now has unsaved changes.
e2e_stroke "$((X + WIDTH / 2 - 100))" "$((Y + HEIGHT / 2))" 30
sleep 1

kill -TERM "$pid"
# The prompt is a window of its own whose title is the program's name alone.
e2e_save_box "SIGTERM brought up no save prompt"
kill -0 "$pid" 2>/dev/null || fail "the program ended under its own prompt"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"
# The program keeps running while the question waits.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended while its prompt waited"
e2e_answer_no

e2e_await_end "No did not end the program"
e2e_check_exit
cmp -s "$canvas" "$home/canvas.orig" || fail "No changed the picture's file"
[ -e "$canvas.bak" ] && fail "No left a .bak beside the picture"
echo "ok   quit prompt"
