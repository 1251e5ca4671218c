#!/usr/bin/env bash
# scripts/script_hold_e2e.sh <build dir> [sort|give_back [openbox]]: a Script menu entry that once
# ended the program, or kept it from ending, run in the real program with a changed picture open,
# costs only its run.
#
# The program (bin/qv_script_hold_e2e, which also prints the Script menu's points and the
# console's last line once the entry has run) opens a 400x300 white one-layer PSD in an empty data
# root holding the shipped scripts and, as the user's first entry (script/menu/user_list.txt),
#   class N { N@ next; }
#   void go() { N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }
# which once ended the program in the engine; with "sort", a sort of 40 handles whose comparison
# appends 200 objects to the array it sorts on its third call (and makes some int arrays), which
# once left the array add-on sorting freed storage. A stroke through the canvas centre changes the
# picture, then the entry runs from the Script menu: the console must show the line that stops the
# script (at the limit on what scripts hold; at the append), and the program must then hold only
# what the script's globals keep (a screenshot is kept as <build dir>/script_hold_e2e[_<mode>].png).
# Ctrl+S saves; psd-tools must read the stroke; SIGTERM must end the program with status 0 and no
# sanitizer report. With "give_back", the entry puts one element into a global array of a final
# class whose destructor puts a new element into that array: given back at the program's end, it
# once kept the program spinning after the save question. After Ctrl+S a second stroke changes the
# picture again, and one SIGTERM must bring up the save question, whose No must end the program
# within 10 s. With "openbox" the window manager runs.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
mode=${2:-million}
wm=${3:-}
outcome="stopped with its line"
[ "$mode" != give_back ] || outcome="given back at the program's end"
e2e_init "a Script menu entry ($mode${wm:+, $wm}) $outcome" "$1"
shot=$build/script_hold_e2e${2:+_$mode}${wm:+_$wm}.png
e2e_own_display "$@"
rm -f "$shot"
e2e_home
cp -r "$build/bin/script" "$home/script"
if [ "$mode" = sort ]; then
  cat >"$home/script/menu/sort.vsk" <<'VSK'
class N { int v; N(int x) { v = x; } }
array<N@> a; array<array<int>@> spray; int calls = 0;
bool less(const N@ &in x, const N@ &in y) {
  if (++calls == 3) {
    for (int i = 0; i < 200; i++) a.insertLast(N(1000 + i));
    for (int k = 60; k < 140; k++) for (int r = 0; r < 4; r++) spray.insertLast(array<int>(k, 0x41414141));
  }
  return x.v < y.v;
}
void go() { calls = 0; a.resize(0); spray.resize(0); for (int i = 40; i > 0; i--) a.insertLast(N(i)); a.sort(less); puts("length " + a.length()); }
VSK
  printf 'sort.vsk go #並べ替え\r\n' >"$home/script/menu/user_list.txt"
  # The append stops the script; the globals keep the 40 objects (one each) in the array of 40
  # handles (two and one a slot) and the empty array of arrays (two).
  expected_line="[エラー ] sort.vsk(5, 35): 並べ替え・検索・比較の途中の配列と、要素の作成・コピー・破棄の途中の配列は、長さも順序も変えられないため、スクリプトを止めました"
  expected_held=84
elif [ "$mode" = give_back ]; then
  cat >"$home/script/menu/give_back.vsk" <<'VSK'
final class D { int n; D(int x) { n = x; } ~D() { if (g !is null) { g.insertLast(D(n + 1)); count++; } } }
int count = 0; array<D@> g;
void go() { show_script_window(); g.insertLast(D(0)); puts("length " + g.length()); }
VSK
  printf 'give_back.vsk go #返す\r\n' >"$home/script/menu/user_list.txt"
  # The global keeps the array of one handle (two and one a slot) and its object (one).
  expected_line="length 1"
  expected_held=4
else
  cat >"$home/script/menu/million.vsk" <<'VSK'
class N { N@ next; }
void go() { N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }
VSK
  printf 'million.vsk go #百万\r\n' >"$home/script/menu/user_list.txt"
  expected_line="[エラー ] million.vsk(1, 14): スクリプトのオブジェクトとハンドルが 250000 を超えるため止めました"
  expected_held=0
fi
canvas=$pics/canvas.psd
e2e_white_canvas "$canvas"
e2e_layout no_tab_bar

e2e_before_fail() { import -window root "$shot"; }
[ "$wm" != openbox ] || e2e_openbox
e2e_launch qv_script_hold_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'canvas\.psd' "the picture"
main_win=$win
sleep 1

# The canvas fills the client area and shows the picture centred: the stroke goes through the
# window's centre.
e2e_stroke "$((X + WIDTH / 2 - 120))" "$((Y + HEIGHT / 2))" 40
sleep 0.5

e2e_to_menu_item title item
sleep 0.2
xdotool click 1
line_of ran
echo "console: $value"
[ "$value" = "$expected_line" ] || fail "the console does not say why the script was stopped: '$value'"
line_of held
[ "$value" = "$expected_held" ] || fail "the scripts hold $value after the stopped run, not $expected_held"
# The console is moved off the picture (as a hand would drag it), keeping its output in sight.
line_of console
xdotool windowmove "$value" "$((X + WIDTH + 10))" "$Y"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"

e2e_ctrl_s_saves
if [ "$mode" = give_back ]; then
  # Changed again: SIGTERM asks, and No ends the program, the menu file's globals given back.
  e2e_stroke "$((X + WIDTH / 2 - 120))" "$((Y + HEIGHT / 2 + 60))" 40
  sleep 0.5
  kill -TERM "$pid"
  e2e_save_box "SIGTERM brought up no save question"
  e2e_answer_no
  answered=$(date +%s%N)
  e2e_poll 100 "" e2e_ended || fail "the program still ran 10 s after No"
  echo "the program ended $((($(date +%s%N) - answered) / 1000000)) ms after No"
  e2e_await_end "the program did not end"
  e2e_check_exit
else
  # The picture was just saved: SIGTERM has nothing to ask about and ends the program.
  e2e_end_on_sigterm
fi

/usr/bin/python3 - "$canvas" "$canvas.bak" <<'PY' || fail "the saved picture is not what was painted"
import sys
import numpy as np
from psd_tools import PSDImage

def layer_sums(path):
    layers = list(PSDImage.open(path))
    assert len(layers) == 1, f"{path}: {len(layers)} layers"
    return np.asarray(layers[0].topil().convert("RGB"), dtype=np.int32).sum(axis=2)  # 765 is white

dark = layer_sums(sys.argv[1]) < 384
rows = np.nonzero(dark.any(axis=1))[0]
assert rows.size, "no dark pixel in the saved layer"
print(f"the stroke: rows {rows.min()}..{rows.max()}, {int(dark.sum())} dark pixels")
assert 130 <= rows.min() and rows.max() <= 170, "the stroke is not on the centre rows"
assert (layer_sums(sys.argv[2]) == 765).all(), "the .bak is not white"
PY
echo "ok   $e2e_what (screenshot: $shot)"
