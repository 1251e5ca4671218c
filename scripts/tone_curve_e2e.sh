#!/usr/bin/env bash
# scripts/tone_curve_e2e.sh <build dir>: the tone-curve and new-canvas dialogs in the real program.
#
# A 400x300 one-layer PSD of mid-grey (written by the program's own PSD writer, through the
# driven program) is opened in Japanese. Ctrl+M opens the tone curve; the RGB curve's middle is
# dragged 50 plot pixels down in small moves; while the dialog is open the canvas beside it must
# show darker than it did (screenshot tone_curve_open.png). Cancel, then Ctrl+S: psd-tools must
# read the original grey. Then Ctrl+N, "640 x 480" picked from the preset list, OK: a second
# picture of 640 x 480 shows, its tab titled "(名前はまだない。 N) w=640 h=480 ..." (screenshot
# new_canvas.png). The points the script cannot know are printed by bin/qv_tone_curve_e2e, which
# runs as the program does. Screenshots are kept in <build dir>/tone_curve_e2e/. SIGTERM must end
# the program with status 0 and no sanitizer report.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "tone curve and new canvas" "$1"
e2e_own_display "$@"

keep=$build/tone_curve_e2e
mkdir -p "$keep"
rm -f "$keep"/*.png
e2e_home
canvas=$pics/grey.psd
mkdir -p "$pics"
"$build/bin/qv_tone_curve_e2e" --grey-canvas "$canvas" >"$home/grey.log" 2>&1 ||
  { cat "$home/grey.log"; fail "the grey canvas could not be written"; }
[ -s "$canvas" ] || fail "no grey canvas"
e2e_layout tab_bar
e2e_before_fail() { import -window root "$keep/failed.png" 2>/dev/null || true; }

# The grey of the screen at x,y (red green blue), read from a screenshot.
screen_rgb() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -1
}

e2e_launch qv_tone_curve_e2e "$canvas"
e2e_wait_started e2e_started
e2e_window 'grey\.psd' "the picture"
line_of sample
read -r sx sy <<<"$value"
sleep 1
before=$(screen_rgb "$sx" "$sy")
echo "canvas at $sx,$sy before: $before"
[ "$before" = "128 128 128" ] || fail "the canvas does not show the grey picture ($before)"
import -window root "$keep/before.png" || echo "note: no screenshot"

# Ctrl+M: the tone curve; the RGB curve's middle dragged down by 50 plot pixels.
xdotool key ctrl+m
line_of curve
read -r cx cy <<<"$value"
line_of cancel
read -r kx ky <<<"$value"
echo "curve middle at $cx,$cy, Cancel at $kx,$ky"
e2e_glide "$cx" "$cy" 12
sleep 0.3
xdotool mousedown 1
sleep 0.1
points=()
for i in $(seq 1 25); do points+=("$cx" "$((cy + i * 2))"); done
e2e_moves 0.03 "${points[@]}"
sleep 0.2
xdotool mouseup 1
# The preview is computed by the idle passes of the dialog's modal loop.
darker=
for _ in $(seq 50); do
  seen=$(screen_rgb "$sx" "$sy")
  read -r r _ <<<"$seen"
  if [ -n "$r" ] && [ "$r" -lt 100 ]; then darker=$seen; break; fi
  sleep 0.2
done
import -window root "$keep/tone_curve_open.png" || echo "note: no screenshot"
echo "canvas with the dialog open: $seen"
[ -n "$darker" ] || fail "the canvas did not show darker while the dialog was open ($seen)"

e2e_glide "$kx" "$ky" 10
sleep 0.2
xdotool click 1
e2e_poll 300 "the program ended with the tone curve open" grep -q '^curve_closed$' "$out" ||
  fail "the tone curve did not close on Cancel"
sleep 1
after=$(screen_rgb "$sx" "$sy")
echo "canvas after Cancel: $after"
[ "$after" = "128 128 128" ] || fail "Cancel did not put the grey back on screen ($after)"

e2e_window 'grey\.psd' "the picture"
xdotool key ctrl+s
e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || true
sleep 1
[ -f "$canvas.bak" ] || fail "Ctrl+S left no $canvas.bak"

# Ctrl+N: "640 x 480" picked from the preset list, then OK.
xdotool key ctrl+n
line_of preset
read -r px py <<<"$value"
line_of ok
read -r ox oy <<<"$value"
e2e_glide "$px" "$py" 12
sleep 0.2
xdotool click 1
line_of item
read -r ix iy <<<"$value"
e2e_glide "$ix" "$iy" 8
sleep 0.3
xdotool click 1
sleep 1
import -window root "$keep/new_dialog.png" || echo "note: no screenshot"
e2e_glide "$ox" "$oy" 12
sleep 0.2
xdotool click 1
e2e_poll 300 "the program ended with the new-canvas dialog open" grep -q '^new_closed$' "$out" ||
  fail "the new-canvas dialog did not close on OK"
e2e_window 'w=640 h=480' "the new picture"
title=$(xdotool getwindowname "$win")
echo "window title: $title"
case "$title" in
  "(名前はまだない。 "*") w=640 h=480 "*) ;;
  *) fail "the new picture's title is $title" ;;
esac
sleep 1
import -window root "$keep/new_canvas.png" || echo "note: no screenshot"
[ -f "$home/config/preset_sizes.txt" ] || fail "no config/preset_sizes.txt was written"
printf '640 x 480\r\n800 x 600\r\n' | cmp -s - "$home/config/preset_sizes.txt" ||
  fail "config/preset_sizes.txt holds $(od -c "$home/config/preset_sizes.txt" | head -3)"

e2e_end_on_sigterm

/usr/bin/python3 - "$canvas" <<'PY' || fail "the saved picture is not the original grey"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
layers = list(psd)
assert (psd.width, psd.height) == (400, 300), f"picture {psd.width}x{psd.height}"
assert len(layers) == 1, f"{len(layers)} layers"
rgba = np.asarray(layers[0].topil().convert("RGBA"), dtype=np.int32)
assert rgba.shape == (300, 400, 4), f"layer {rgba.shape}"
values = {tuple(v) for v in rgba.reshape(-1, 4)}
print(f"saved layer colours: {sorted(values)[:4]}")
assert values == {(128, 128, 128, 255)}, "the layer is not all the original grey"
PY
echo "ok   tone curve and new canvas (screenshots: $keep/)"
