# shellcheck shell=bash
# scripts/e2e_common.sh: what the end-to-end scripts (scripts/*_e2e.sh) share, sourced by them
# after `set -euo pipefail`:
#
#   e2e_init "<what is tested>" "$1"   # build=<build dir, absolute>; names the test in FAIL lines
#   e2e_own_display "$@"                # re-runs the script on an Xvfb of its own when DISPLAY is unset
#   e2e_home                            # a temporary data root: home, out, err, pics
#   e2e_white_canvas "$pics/canvas.psd" # a 400x300 white one-layer PSD
#   e2e_layout no_tab_bar               # window 0 at the screen's corner
#   e2e_without_shipped_files           # no shipped resource copied in: the built-in defaults
#   e2e_shipped_layout                  # the shipped first layout, window 0 at the corner
#   e2e_openbox                         # the openbox window manager, ended with the script
#   e2e_start "$pics/canvas.psd"        # the program, up to the end of its start-up (sets pid)
#   e2e_await 60 --name '^Quorvalin$'   # a visible window of the program: found
#   e2e_window 'canvas\.psd' "the picture"
#   e2e_stroke "$x" "$y" 40
#   e2e_to_menu_item title item         # a menu opened, the pointer on its item: tx ty, ix iy
#   e2e_open_script_console             # the console from the Script menu: tx ty, mx my, rx ry
#   e2e_script_world "$shot"            # bin/qv_script_world_e2e on a white canvas (sets main_win)
#   e2e_console_run 1 'puts("a");'      # a script typed into the console and run: value
#   e2e_ctrl_s_saves                    # Ctrl+S saves the canvas (a .bak beside it)
#   e2e_save_box "no question"; e2e_answer_no  # the save question, answered No
#   e2e_end_on_sigterm                  # status 0 and no sanitizer report
#
# A failure prints the program's stdout and the end of its stderr and ends the script with 1.
# QV_KEEP_HOME=1 keeps the data root.

e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions="'$e2e_root/tests/lsan.supp'"}
# The X server the scripts start: one 24-bit screen, larger than any window they place. It does
# not reset when its last client leaves: a program started during that reset cannot connect, and
# scripts start the program many times one after another.
e2e_screen="-screen 0 1280x1024x24 -noreset"
# How many times longer than the program needs on a machine of its own a wait lasts before it
# fails (e2e_poll, line_of): room for a machine that runs other steps, builds and fuzzers beside
# it, which costs nothing where the awaited thing comes.
e2e_patience=${QV_E2E_PATIENCE:-3}
e2e_what=
e2e_tmp=
pid=
out=/dev/null
err=/dev/null

# e2e_init <what is tested> <build dir>
e2e_init() {
  e2e_what=$1
  build=$(cd "$2" && pwd)
}

# e2e_own_display <the script's arguments>: without a display, runs the script again on an Xvfb
# of its own (scripts/x_server.sh) and ends with its status.
e2e_own_display() {
  if [ -z "${DISPLAY:-}" ]; then
    exec "$e2e_root/scripts/x_server.sh" -s "$e2e_screen" "$0" "$@"
  fi
}

fail() {
  # A script may keep a picture of the screen as it was (or do anything else) first.
  if declare -F e2e_before_fail >/dev/null; then e2e_before_fail || true; fi
  echo "FAIL $e2e_what: $*"
  echo "--- stdout"; cat "$out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$err" 2>/dev/null || true
  exit 1
}

e2e_cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  if [ -n "${e2e_wm_pid:-}" ]; then kill "$e2e_wm_pid" 2>/dev/null || true; fi
  if [ -n "$e2e_tmp" ] && [ -z "${QV_KEEP_HOME:-}" ]; then rm -rf "$e2e_tmp"; fi
}

# e2e_home: a new empty folder as the program's data root (home), removed at the end with the
# program killed if it still runs; the program's stdout and stderr go to out and err in it, and
# pics names a folder for pictures (made by whoever puts one there).
e2e_home() {
  e2e_tmp=$(mktemp -d)
  home=$e2e_tmp
  out=$home/out.log
  err=$home/err.log
  # shellcheck disable=SC2034  # for the scripts
  pics=$home/pictures
  trap e2e_cleanup EXIT
}

# e2e_white_canvas <file>: a 400x300 white one-layer PSD, written by the program's own PSD
# writer through the files test binary.
e2e_white_canvas() {
  mkdir -p "$(dirname "$1")"
  QV_WHITE_CANVAS=$1 "$build/bin/q_files_test" --gtest_brief=1 \
    --gtest_filter='psd_seeds.WriteWhiteCanvas' >"$home/canvas.log" 2>&1 ||
    { cat "$home/canvas.log"; fail "the white canvas could not be written"; }
  [ -s "$1" ] || fail "no canvas file"
}

# e2e_layout <tab_bar|no_tab_bar>: the layout file placing window 0 at the screen's corner,
# 800x640, without panel columns, with or without its tab bar. Its lines end with CR LF like the
# ones the program writes.
e2e_layout() {
  local tabs=0
  [ "$1" = tab_bar ] && tabs=1
  mkdir -p "$home/config"
  printf '%s\r\n' \
    'qvform[0].left=0' 'qvform[0].top=0' 'qvform[0].width=800' 'qvform[0].height=640' \
    'main_form[0].form_left=0' 'main_form[0].form_top=0' \
    'main_form[0].form_width=800' 'main_form[0].form_height=640' \
    "main_form[0].tab_visible=$tabs" 'panel[0,0].visible=0' 'panel[0,1].visible=0' \
    'panel[0,2].visible=0' 'panel[0,3].visible=0' \
    'panel[1,0].visible=0' 'panel[1,1].visible=0' >"$home/config/layout.cfg"
}

# e2e_without_shipped_files: the data root holds the note of a finished copy of the shipped
# resources, so that the program copies none in and starts on its built-in defaults (the default
# brush without a tip, no start-up script), as the steps whose strokes were measured with those
# expect.
e2e_without_shipped_files() {
  mkdir -p "$home/config"
  printf 'No shipped resources for this test.\r\n' >"$home/config/resources_copied.txt"
}

# e2e_shipped_layout [key=value ...]: the shipped first layout (config/layout1280.cfg) as the
# data root's layout file, window 0 moved to the screen's corner (no window manager places it),
# then the given keys, which win over the shipped ones. Its lines end with CR LF.
# shellcheck disable=SC2120  # the keys are for the scripts that want some
e2e_shipped_layout() {
  mkdir -p "$home/config"
  {
    tr -d '\r' <"$e2e_root/resources/config/layout1280.cfg"
    printf '%s\n' 'qvform[0].left=0' 'qvform[0].top=0' \
      'main_form[0].form_left=0' 'main_form[0].form_top=0' "$@"
  } | sed 's/$/\r/' >"$home/config/layout.cfg"
}

# e2e_openbox: the openbox window manager on the display, ended with the program by e2e_cleanup
# (its log in the data root when there is one already).
e2e_openbox() {
  openbox --sm-disable >"${home:-/dev/null}${home:+/openbox.log}" 2>&1 &
  e2e_wm_pid=$!
  e2e_poll 100 "" e2e_wm_ready || fail "openbox did not start (waited $e2e_waited)"
}
# Whether a window manager has taken the screen: xprop says so by a window id (and ends with 0
# whether the root has the property or not).
e2e_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'; }

# line_of <key>: sets value to the rest of the program's stdout line "<key> ..." (empty for a bare
# "<key>"), waiting e2e_patience minutes at most; a "fault ..." line, or the program's end, fails
# at once.
# The driven test programs under tests/e2e/ report their points this way.
line_of() {
  local line until=$((${EPOCHREALTIME/[.,]/} + e2e_patience * 60000000))
  while :; do
    line=$(grep -m1 -E "^($1( |\$)|fault )" "$out") || true
    case $line in
      "fault "*) fail "$line" ;;
      "$1 "*) value=${line#"$1 "}; return ;;
      "$1") value=; return ;;
    esac
    kill -0 "$pid" 2>/dev/null || fail "the program ended before saying '$1'"
    ((${EPOCHREALTIME/[.,]/} < until)) || break
    e2e_nap 0.1
  done
  fail "no '$1' line within $e2e_patience minutes"
}

# e2e_to_menu_item <title line> <item line>: opens the menu whose title the driven program reports
# in its <title line> and glides down its list to the item of its <item line> (reported once the
# list is open), without choosing it; sets tx ty to the title and ix iy to the item.
# shellcheck disable=SC2034  # for the scripts
e2e_to_menu_item() {
  line_of "$1"
  read -r tx ty <<<"$value"
  e2e_glide "$tx" "$ty" 12
  xdotool click 1
  line_of "$2"
  read -r ix iy <<<"$value"
  e2e_glide "$tx" "$iy" 12
  e2e_glide "$ix" "$iy" 12
}

# e2e_open_script_console: opens the script console from window 0's Script menu at the points the
# driven program reports ("title", then "item" once the list is open); sets tx ty to the menu's
# title, mx my to the console's text area and rx ry to its 実行 button (from its "memo" and "run"
# lines).
# shellcheck disable=SC2034  # for the scripts
e2e_open_script_console() {
  e2e_to_menu_item title item
  sleep 0.2
  xdotool click 1
  line_of memo
  read -r mx my <<<"$value"
  line_of run
  read -r rx ry <<<"$value"
}

# e2e_script_world <screenshot>: bin/qv_script_world_e2e (the program that also reports the
# console's points and each console run's last line) started on a 400x300 white one-layer PSD,
# canvas, in a new data root holding the shipped scripts and the shipped first layout; a failure
# keeps a screenshot of the screen as <screenshot>. Sets main_win to the picture's window.
# shellcheck disable=SC2034,SC2119  # main_win for the scripts; the shipped layout as it is
e2e_script_world() {
  e2e_home
  cp -r "$build/bin/script" "$home/script"
  canvas=$pics/canvas.psd
  e2e_white_canvas "$canvas"
  e2e_shipped_layout
  e2e_failure_shot=$1
  e2e_before_fail() { import -window root "$e2e_failure_shot"; }
  e2e_launch qv_script_world_e2e "$canvas"
  e2e_wait_started e2e_started
  e2e_window 'canvas\.psd' "the picture"
  main_win=$win
}

# e2e_console_type <text>: the text typed in place of what the console's text area holds, then
# 実行 pressed (at the points e2e_open_script_console set). With --paste in place of the text, the
# clipboard is pasted there instead, the pointer gliding in fewer moves (for scripts that run many).
e2e_console_type() {
  local moves=12
  [ "$1" != --paste ] || moves=3
  e2e_glide "$mx" "$my" "$moves"
  xdotool click 1
  sleep 0.2
  xdotool key ctrl+a
  if [ "$1" = --paste ]; then xdotool key ctrl+v; else xdotool type --delay 30 "$1"; fi
  sleep 0.3
  e2e_glide "$rx" "$ry" "$moves"
  xdotool click 1
}

# e2e_console_run <n> <text>: the same, then value is the n-th run's last line (its "ran<n>" line).
e2e_console_run() {
  e2e_console_type "$2"
  line_of "ran$1"
  echo "run $1: $value"
}

# e2e_ctrl_s_saves: Ctrl+S in the picture's window (main_win) saves canvas over its first version,
# kept as canvas.bak.
e2e_ctrl_s_saves() {
  xdotool windowfocus "$main_win" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+s
  e2e_poll 300 "the program ended while saving" test -f "$canvas.bak" || fail "Ctrl+S left no $canvas.bak"
  sleep 1
}

# e2e_poll <tries> <message> <command...>: runs the command every tenth of a second until it
# succeeds, for <tries> tenths of a second at most (e2e_patience times as many) on the clock, and
# returns 1 when it never did, with e2e_waited telling how long it looked and how often. With a
# message, fails with it as soon as the program has ended.
e2e_waited=
e2e_poll() {
  local ended=$2 began=${EPOCHREALTIME/[.,]/} looks=0 until
  until=$((began + $1 * e2e_patience * 100000))
  shift 2
  while :; do
    "$@" && return 0
    looks=$((looks + 1))
    if [ -n "$ended" ] && ! kill -0 "$pid" 2>/dev/null; then fail "$ended"; fi
    ((${EPOCHREALTIME/[.,]/} < until)) || break
    e2e_nap 0.1
  done
  e2e_waited="$(((${EPOCHREALTIME/[.,]/} - began) / 1000000)) s, $looks looks"
  return 1
}

# e2e_launch <program of the build> [arguments]: starts it in the background in the data root on
# the X11 platform plugin, its output in out and err; sets pid.
e2e_launch() {
  # Emptied here first: the background launch's own redirection can come after the first look for
  # a line on a busy machine, which would read a line the last run left as this run's.
  : >"$out"
  : >"$err"
  QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/$1" "${@:2}" >"$out" 2>"$err" &
  pid=$!
}

# The program says so on stdout when its start-up is over.
e2e_started() { grep -q '^quorvalin: started$' "$out"; }

# e2e_wait_started <command>: waits two minutes at most for the end of start-up, running the
# command (e2e_started, or one that also answers a box) every tenth of a second; it succeeds once
# start-up is over.
e2e_wait_started() {
  e2e_poll 1200 "the program ended during start-up" "$1" || true
  e2e_started || fail "start-up did not finish (waited $e2e_waited)"
}

# e2e_start [arguments]: the program started with them, up to the end of its start-up.
e2e_start() {
  e2e_launch quorvalin "$@"
  e2e_wait_started e2e_started
}

# e2e_await <seconds> [xdotool search criteria]: waits <seconds> at most (e2e_patience times as
# many) for a visible window of the program that also meets every criterion given (xdotool joins
# criteria with "or" unless told --all), and sets found to the first; returns 1 when none showed or
# the program ended, with e2e_waited telling how long it waited. xdotool search ends with an X error
# when a window it looks at goes away meanwhile (a menu, a box, a window remade), which a busy
# machine makes likelier: it is then started again for the time that is left.
e2e_await() {
  local began=${EPOCHREALTIME/[.,]/} until left
  until=$((began + $1 * e2e_patience * 1000000))
  shift
  found=
  while :; do
    left=$((until - ${EPOCHREALTIME/[.,]/}))
    ((left > 0)) || break
    left=$(((left + 999999) / 1000000))  # whole seconds for timeout, none short
    found=$(timeout "$left" xdotool search --sync --all --onlyvisible --pid "$pid" "$@" 2>/dev/null | head -1) || true
    [ -z "$found" ] || return 0
    kill -0 "$pid" 2>/dev/null || break
    e2e_nap 0.1
  done
  e2e_waited="$(((${EPOCHREALTIME/[.,]/} - began) / 1000000)) s"
  return 1
}

# e2e_window <title pattern> <what it shows>: waits a minute at most (times e2e_patience) for a
# visible window of the program whose title matches, sets win and its geometry (X, Y, WIDTH,
# HEIGHT), and gives it the keyboard (with no window manager to activate it, by focusing it).
e2e_window() {
  e2e_await 60 --name "$1" || fail "no window shows $2 (waited $e2e_waited)"
  win=$found
  eval "$(xdotool getwindowgeometry --shell "$win")"
  echo "window $WINDOW at $X,$Y size ${WIDTH}x$HEIGHT"
  xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
}

# The number of the program's visible windows.
e2e_windows() { { xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; } | wc -l; }
# e2e_more_windows_than <n>: whether the program shows more than n windows (a menu, a dialog).
e2e_more_windows_than() { [ "$(e2e_windows)" -gt "$1" ]; }

# e2e_stroke <x> <y> <moves>: a left-button drag from x,y to the right in moves of 6 pixels, as a
# hand draws.
e2e_stroke() {
  local x0=$1 y=$2 i moves=()
  for ((i = 1; i <= $3; i++)); do moves+=(mousemove "$((x0 + i * 6))" "$y" sleep 0.02); done
  xdotool mousemove "$x0" "$y" sleep 0.3 mousedown 1 sleep 0.1 "${moves[@]}" mouseup 1
}

# e2e_glide <x> <y> [steps]: the pointer moved from where it is to x,y in steps (default 10), 20 ms
# apart. The moves of a glide or a stroke are one xdotool's: each xdotool started costs the machine
# a tenth of a second or more (it reads the keyboard's whole mapping first), which would set the
# moves that far apart and keep a processor busy.
e2e_glide() {
  local m_X m_Y steps=${3:-10} i points=()
  eval "$(xdotool getmouselocation --shell | sed -n 's/^\([XY]\)=/m_\1=/p')"
  for ((i = 1; i <= steps; i++)); do
    points+=($((m_X + ($1 - m_X) * i / steps)) $((m_Y + ($2 - m_Y) * i / steps)))
  done
  e2e_moves 0.02 "${points[@]}"
}

# e2e_moves <pause> <x> <y> [<x> <y> ...]: the pointer moved through the points, <pause> seconds
# after each, by one xdotool.
e2e_moves() {
  local pause=$1 moves=()
  shift
  while [ $# -ge 2 ]; do
    moves+=(mousemove "$1" "$2" sleep "$pause")
    shift 2
  done
  xdotool "${moves[@]}"
}

# e2e_nap <seconds>: a pause without a process of its own (it is taken many times a second while
# a step waits): a read that no one answers. A read that comes back early for any reason is made up
# by a sleep, so that a wait counted in naps lasts at least as long as it says.
exec {e2e_nap_fd}<> <(:)
e2e_nap() {
  local began=${EPOCHREALTIME/[.,]/} us
  read -rt "$1" -u "$e2e_nap_fd" || true
  printf -v us '%.0f' "${1}e6"
  ((${EPOCHREALTIME/[.,]/} - began >= us)) || sleep "$1"
}

# e2e_save_box <what failed>: waits half a minute at most (times e2e_patience) for the program's
# save question, a box of its own whose title is the program's name alone; sets box, or fails with
# the message.
e2e_save_box() {
  e2e_await 30 --name '^Quorvalin$' || fail "$1 (waited $e2e_waited)"
  box=$found
}

# e2e_answer_no: answers the box No. With no window manager to hand it the keyboard, a click on
# its text gives it the focus, as a person would, and N is its No key.
e2e_answer_no() {
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + 12))"
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool key n
}

# e2e_await_end <message>: waits a minute at most for the program to end, failing with the
# message when it does not; sets status to its exit status.
e2e_ended() { ! kill -0 "$pid" 2>/dev/null; }
e2e_await_end() {
  e2e_poll 600 "" e2e_ended || fail "$1"
  status=0
  wait "$pid" || status=$?
  pid=
}

e2e_check_sanitizers() {
  if grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err"; then
    fail "the sanitizers reported a fault"
  fi
}

# e2e_check_exit: the program ended with status 0 and no sanitizer report.
e2e_check_exit() {
  [ "$status" -eq 0 ] || fail "exit status $status"
  e2e_check_sanitizers
}

# e2e_end_on_sigterm: SIGTERM ends the program, with status 0 and no sanitizer report.
e2e_end_on_sigterm() {
  kill -TERM "$pid"
  e2e_await_end "the program did not end on SIGTERM"
  e2e_check_exit
}
