#!/usr/bin/env bash
# scripts/damaged_start_files_e2e.sh <build dir>: starts the program on Xvfb in data roots whose
# start-up files under config/ are each damaged one way (cut in half, random bytes, 10 MiB of
# text that is no such file, a folder in the file's place, and, when a user other than root can
# run it, no read permission). Each time the program must come up (the key-command file's read
# error box answered when it shows), end with status 0 on SIGTERM, and leave the damaged files
# exactly as they were. A half file of a kind the program rewrites at every end (the settings,
# the shortcuts) is only required to start.
set -euo pipefail
# shellcheck source=scripts/e2e_common.sh
. "$(dirname "$0")/e2e_common.sh"
e2e_init "damaged start-up files" "$1"
e2e_own_display "$@"
e2e_home
work=$home
chmod 755 "$work"

# On a failure: the screen, the program's windows and every thread's stack, kept in the build
# folder, so a rare failure can be read afterwards.
e2e_before_fail() {
  local shots=$build/e2e_damaged_start_files
  mkdir -p "$shots"
  import -window root "$shots/${mode:-none}.png" 2>/dev/null || true
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null || true); do
      echo "window $w: $(xdotool getwindowname "$w" 2>/dev/null)"
    done >"$shots/${mode:-none}.windows"
    if command -v gdb >/dev/null; then
      timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt' >"$shots/${mode:-none}.stacks" 2>&1 || true
    fi
  fi
  echo "kept: $shots"
}

# use_mode <mode>: the program's output goes to <mode>.out and <mode>.err, and a failure names the
# mode.
use_mode() {
  mode=$1
  e2e_what="damaged start-up files ($mode)"
  out=$work/$mode.out
  err=$work/$mode.err
}

# Whether start-up is over; until it is, answers the key-command file's read error box, which
# comes up before the first window.
started_or_answer() {
  local w
  e2e_started && return 0
  for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '^Quorvalin$' 2>/dev/null || true); do
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    sleep 0.3
  done
  return 1
}

# run <home> [user]: starts the program, answers the box, ends it, checks its exit.
run() {
  local home=$1 user=${2:-}
  : >"$out"; : >"$err"
  chmod 666 "$out" "$err"
  if [ -n "$user" ]; then
    # The display's cookie, readable by that user.
    local cookie=$work/xauth
    cp "${XAUTHORITY:-$HOME/.Xauthority}" "$cookie" 2>/dev/null || : >"$cookie"
    chmod 644 "$cookie"
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
      env QUORVALIN_HOME="$home" QT_QPA_PLATFORM=xcb XAUTHORITY="$cookie" HOME="$home" \
      "$build/bin/quorvalin" >"$out" 2>"$err" &
    pid=$!
  else
    e2e_launch quorvalin
  fi
  e2e_wait_started started_or_answer
  e2e_end_on_sigterm
}

# The files a start reads, as a first start in an empty data root writes them, and the lists the
# user keeps beside them.
use_mode first
first=$work/first
mkdir -p "$first/config"
run "$first"
cfg=$first/config
printf '/tmp/a.psd\r\n/tmp/b.png\r\n' >"$cfg/recent_files.txt"
printf '1.0\r\n5.0\r\n20.0\r\n' >"$cfg/brush_size.txt"
printf '640 x 480\r\n800 x 600\r\n' >"$cfg/preset_sizes.txt"
printf '0.25\r\n0.5\r\n1\r\n2\r\n' >"$cfg/scale.txt"
files=$(cd "$cfg" && find . -maxdepth 1 -type f ! -name '*.bak' -printf '%f\n' | sort)
for must in qv.cfg layout.cfg key.txt key2.dat brush.cfg; do
  grep -qx "$must" <<<"$files" || fail "a first start wrote no $must"
done

# damage <mode> <file>: spoils one file in place.
damage() {
  local f=$2
  case $1 in
    truncated) head -c $(($(stat -c %s "$f") / 2)) "$f" >"$f.cut"; mv "$f.cut" "$f" ;;
    random) head -c 65536 /dev/urandom >"$f" ;;
    junk) head -c 7864320 /dev/urandom | base64 >"$f" ;;
    folder) rm -f "$f"; mkdir "$f"; touch "$f/inside" ;;
    unreadable) chmod 000 "$f" ;;
  esac
}

# Files the program writes back at every end whatever it read (as a short file of the user's);
# only their unreadable, foreign and folder forms must stay.
rewritten_when_cut="qv.cfg layout.cfg key.txt brush.cfg brushset00.cfg brushset01.cfg brushset02.cfg brushset03.cfg
brushset04.cfg brushset05.cfg brushset06.cfg brushset07.cfg brushset08.cfg brushset09.cfg"

modes="truncated random junk folder"
nonroot=
if [ "$(id -u)" -ne 0 ]; then
  modes="$modes unreadable"
elif id nobody >/dev/null 2>&1 && setpriv --reuid=nobody true 2>/dev/null; then
  modes="$modes unreadable"
  nonroot=nobody
fi

for m in $modes; do
  use_mode "$m"
  home=$work/$mode
  mkdir -p "$home"
  cp -a "$cfg" "$home/config"
  for f in $files; do damage "$mode" "$home/config/$f"; done
  rm -rf "$work/$mode.before"
  cp -a "$home/config" "$work/$mode.before"
  user=
  if [ "$mode" = unreadable ] && [ -n "$nonroot" ]; then
    chmod 777 "$home" "$home/config"
    user=$nonroot
  fi
  run "$home" $user
  for f in $files; do
    if [ "$mode" = truncated ] && grep -qw "$f" <<<"$rewritten_when_cut"; then continue; fi
    a=$work/$mode.before/$f b=$home/config/$f
    if [ -d "$a" ]; then
      if ! [ -d "$b" ] || ! diff -r "$a" "$b" >/dev/null; then fail "$f changed"; fi
    else
      [ "$(stat -c '%a %s' "$a")" = "$(stat -c '%a %s' "$b")" ] || fail "$f changed ($(stat -c '%a %s' "$b"))"
      if [ "$mode" = unreadable ]; then chmod 600 "$a" "$b"; fi
      cmp -s "$a" "$b" || fail "$f changed"
    fi
  done
  echo "ok   damaged start-up files: $mode"
done
