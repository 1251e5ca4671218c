#!/usr/bin/env bash
# scripts/script_guard_e2e.sh <build dir> [deepest]: a script on which the script engine itself
# fails while compiling, typed into the console of the real program with a changed picture open,
# costs only its run.
#
# The program (bin/qv_script_world_e2e, which also prints the console's points and each run's last
# line) opens a 400x300 white one-layer PSD in an empty data root holding the shipped scripts. The
# console (Script menu) runs a red line along row 150, then
#   array<int> a = {0=0};
# on which the system's engine asserts while compiling: the console must show the line that says
# so (a screenshot is kept as <build dir>/script_guard_e2e.png), then a blue line along row 100
# must run. Ctrl+S saves; psd-tools must read both lines; SIGTERM must end the program with
# status 0 and no sanitizer report.
#
# With deepest, in place of the text the engine asserts on: texts of N times "{" followed by N
# times "}", pasted into the console from the clipboard (xclip), are run to find by bisection the
# largest N the check accepts: each either runs (no line, or the line that says it ended clean) or
# is refused with the line that the engine failed on it (SIGSEGV); N = 16384 must run and N = 65536
# must be refused. The text of that largest N then runs once more, and the program must live on (a
# screenshot is kept as <build dir>/script_guard_e2e_deepest.png).
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
mode=${2:-}
case "$mode" in
  "") e2e_init "a script the engine fails on" "$1" ;;
  deepest) e2e_init "the deepest console text the check accepts" "$1" ;;
  *) echo "usage: $0 <build dir> [deepest]" >&2; exit 2 ;;
esac
shot=$build/script_guard_e2e${mode:+_$mode}.png
e2e_own_display "$@"
[ "$mode" != deepest ] || command -v xclip >/dev/null || fail "xclip is missing (scripts/deps.sh installs it)"
rm -f "$shot"
clip=
e2e_script_world "$shot"
e2e_before_fail() {
  import -window root "$shot"
  if [ -n "$clip" ]; then kill "$clip" 2>/dev/null || true; fi
}
e2e_open_script_console

runs=0
# console_run <how> <what>: the console's text replaced by what <how> puts there ("type" <text>
# or "paste" <file>), then run; value is the run's last line.
console_run() {
  runs=$((runs + 1))
  if [ "$1" = paste ]; then
    # In the foreground of a process of its own, so that it can be ended once the text is in.
    xclip -quiet -selection clipboard -i "$2" >/dev/null 2>&1 &
    clip=$!
    sleep 0.3
    e2e_console_type --paste
  else
    e2e_console_type "$2"
  fi
  line_of "ran$runs"
  if [ -n "$clip" ]; then
    kill "$clip" 2>/dev/null || true
    wait "$clip" 2>/dev/null || true
    clip=
  fi
  echo "run $runs: $value"
}

engine_failed() {
  echo "[エラー ] console.vsk: スクリプト エンジンがこのスクリプトのコンパイル中に異常終了しました ($1)。スクリプトは実行していません。"
}
# accepted <n>: whether the text of n nested blocks runs; fails on any other line.
accepted() {
  python3 -c 'import sys; n = int(sys.argv[1]); sys.stdout.write("{" * n + "}" * n)' "$1" >"$home/blocks.txt"
  console_run paste "$home/blocks.txt"
  case "$value" in
    - | "[OK] "*) echo "$1 levels: run"; return 0 ;;
    "$(engine_failed SIGSEGV)") echo "$1 levels: refused"; return 1 ;;
    *) fail "the text of $1 nested blocks ended with '$value'" ;;
  esac
}

console_run type 'set_select_color(200, 0, 0); draw_line(get_active_canvas(), 20, 150, 380, 150);'
[ "$value" = - ] || fail "the red line's script printed '$value'"
if [ "$mode" = deepest ]; then
  low=16384
  high=65536
  accepted "$low" || fail "the text of $low nested blocks was refused"
  ! accepted "$high" || fail "the text of $high nested blocks was not refused"
  while [ $((high - low)) -gt 1 ]; do
    mid=$(((low + high) / 2))
    if accepted "$mid"; then low=$mid; else high=$mid; fi
  done
  echo "deepest accepted: $low levels of nested blocks"
  accepted "$low" || fail "the deepest text, $low levels, was refused when run again"
else
  console_run type 'array<int> a = {0=0};'
  [ "$value" = "$(engine_failed SIGABRT)" ] || fail "the console does not say that the engine failed on the script: '$value'"
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended"
sleep 0.5
import -window root "$shot" || echo "note: no screenshot"
console_run type 'set_select_color(0, 0, 200); draw_line(get_active_canvas(), 20, 100, 380, 100);'
case "$value" in
  - | "[OK] "*) ;;
  *) fail "the blue line's script did not end cleanly after the failed one: '$value'" ;;
esac

e2e_ctrl_s_saves
e2e_end_on_sigterm

/usr/bin/python3 - "$canvas" <<'PY' || fail "the saved picture is not what the scripts drew"
import sys
import numpy as np
from psd_tools import PSDImage

saved = PSDImage.open(sys.argv[1])
px = np.asarray(saved.composite().convert("RGB"), dtype=np.int32)
print("saved", px.shape[1], "x", px.shape[0])
red = (px[..., 0] >= 150) & (px[..., 1] <= 60) & (px[..., 2] <= 60)
blue = (px[..., 2] >= 150) & (px[..., 0] <= 60) & (px[..., 1] <= 60)
print(f"row 150: {int(red[150, 30:371].sum())} of 341 red; row 100: {int(blue[100, 30:371].sum())} of 341 blue")
assert red[150, 30:371].all(), "the red line is not all along row 150"
assert blue[100, 30:371].all(), "the blue line is not all along row 100"
assert (px[200] == 255).all(), "row 200 is not white"
PY
echo "ok   $e2e_what${low:+, $low levels} (screenshot: $shot)"
