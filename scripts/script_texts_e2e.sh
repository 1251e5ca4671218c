#!/usr/bin/env bash
# scripts/script_texts_e2e.sh <build dir> [globals]: texts of 16 MiB that a script hands to the
# window system, with a changed picture open in the real program, driven with the X test
# extension's pointer and keys (xdotool).
#
# The program (bin/qv_script_world_e2e, which also prints the console's points and each run's last
# line) opens a 400x300 white one-layer PSD in an empty data root holding the shipped scripts. The
# console (Script menu) runs a red line along row 150, then a script that doubles "x" to 16 MiB,
# puts it into the shown console and makes it the window's title: the console's last line must be
# its first 4,096 bytes and the mark of the 16,773,120 left out, the program must live (X11 ended
# it over such a title) and take the next script, typed key by key, at once (such a line held it
# for minutes): a box of a 16 MiB text, which must show and go with Enter (a screenshot of it is
# kept as <build dir>/script_texts_e2e_box.png). Ctrl+S then saves; psd-tools must read the red
# line. A screenshot of the console is kept as <build dir>/script_texts_e2e.png; SIGTERM must end
# the program with status 0 and no sanitizer report.
#
# With globals, in place of the texts of 16 MiB: console texts that close the wrapper round them
# and leave globals behind, typed key by key,
#   } array<int> big(50000000); void zz() {
# (200 MB, no line) and a global array filled with objects up to the limit on what scripts hold
# (its line), then the sound scripts these once kept from running until a restart: 80 MB,
#   array<int> a(20000000);
# and an array of 60,000 objects, each of which must end clean (the line that says so). A
# screenshot of the console is kept as <build dir>/script_texts_e2e_globals.png.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
mode=${2:-}
case "$mode" in
  "") e2e_init "texts of 16 MiB from a script" "$1" ;;
  globals) e2e_init "console globals given back" "$1" ;;
  *) echo "usage: $0 <build dir> [globals]" >&2; exit 2 ;;
esac
shot=$build/script_texts_e2e${mode:+_$mode}.png
e2e_own_display "$@"
rm -f "$shot" "${shot%.png}_box.png"
e2e_script_world "$shot"
e2e_open_script_console

e2e_console_run 1 'set_select_color(200, 0, 0); draw_line(get_active_canvas(), 20, 150, 380, 150);'
[ "$value" = - ] || fail "the red line's script printed '$value'"

if [ "$mode" = globals ]; then
  clean='[OK] 今回の実行はエラーなしで終わりました。上のエラーは前の実行のものです。'
  e2e_console_run 2 '} array<int> big(50000000); void zz() {'
  [ "$value" = - ] || fail "the 200 MB global printed '$value'"
  # 130,001 for the array, then one for each object: stopped in the statement that makes them.
  fill='all.resize(130000); for (uint i = 0; i < all.length(); i++) @all[i] = O(); }'
  e2e_console_run 3 "$fill class O {} array<O@> all; void zz() {"
  held='スクリプトのオブジェクトとハンドルが 250000 を超えるため止めました'
  [ "$value" = "[エラー ] console.vsk(1, 61): $held" ] ||
    fail "the objects up to the limit did not stop with its line: '$value'"
  e2e_console_run 4 'array<int> a(20000000);'
  [ "$value" = "$clean" ] || fail "80 MB after the 200 MB global did not end clean: '$value'"
  e2e_console_run 5 'array<O@> a(60000); for (uint i = 0; i < a.length(); i++) @a[i] = O(); } class O {} void zz() {'
  [ "$value" = "$clean" ] || fail "60,000 objects after the global ones did not end clean: '$value'"
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.5
  import -window root "$shot" || echo "note: no screenshot"
else
  e2e_console_type 'string s = "x"; for (int i = 0; i < 24; ++i) s += s; puts(s); set_window_title(s);'
  pressed=$(date +%s%N)
  line_of ran2
  echo "the 16 MiB line was in the console $((($(date +%s%N) - pressed) / 1000000)) ms after 実行"
  expected="$(printf 'x%.0s' $(seq 4096))…（以下 16773120 バイト省略）"
  [ "$value" = "$expected" ] || fail "the console's last line is ${#value} characters, not the cut line: '${value: -40}'"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the program ended after the 16 MiB title"
  import -window root "$shot" || echo "note: no screenshot"

  # The next script, typed key by key into the console, runs: a box of 16 MiB, gone with Enter.
  e2e_console_type 'string s = "y"; for (int i = 0; i < 24; ++i) s += s; message_box_ok(s);'
  e2e_save_box "the 16 MiB box did not show"
  sleep 0.5
  import -window root "${shot%.png}_box.png" || echo "note: no screenshot"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  echo "the box is ${WIDTH}x$HEIGHT"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + 12))"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool key Return
  line_of ran3
  box_gone() { ! xdotool search --onlyvisible --pid "$pid" --name '^Quorvalin$' 2>/dev/null | grep -qx "$box"; }
  e2e_poll 100 "the program ended after the box" box_gone || fail "Enter did not close the box"
fi

e2e_ctrl_s_saves
e2e_end_on_sigterm

/usr/bin/python3 - "$canvas" <<'PY' || fail "the saved picture does not hold the red line"
import sys
import numpy as np
from psd_tools import PSDImage

px = np.asarray(PSDImage.open(sys.argv[1]).composite().convert("RGB"), dtype=np.int32)
red = (px[..., 0] >= 150) & (px[..., 1] <= 60) & (px[..., 2] <= 60)
print(f"row 150: {int(red[150, 30:371].sum())} of 341 red")
assert red[150, 30:371].all(), "the red line is not all along row 150"
assert not red[100].any(), "red pixels far from the line"
PY
if [ "$mode" = globals ]; then
  echo "ok   $e2e_what (screenshot: $shot)"
else
  echo "ok   $e2e_what (screenshots: $shot, ${shot%.png}_box.png)"
fi
