#!/usr/bin/env bash
# scripts/damaged_start_files_e2e.sh <build dir>: starts the program on Xvfb in data roots whose
# start-up files under config/ are each damaged one way (cut in half, random bytes, 10 MiB of
# text that is no such file, a folder in the file's place, and, when a user other than root can
# run it, no read permission). Each time the program must come up (the key-command file's read
# error box answered when it shows), end with status 0 on SIGTERM, and leave the damaged files
# exactly as they were. A half file of a kind the program rewrites at every end (the settings,
# the shortcuts) is only required to start.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

work=$(mktemp -d)
chmod 755 "$work"
trap '[ -n "${QV_KEEP_HOME:-}" ] || rm -rf "$work"' EXIT

fail() {
  echo "FAIL damaged start-up files ($mode): $*"
  echo "--- stdout"; cat "$work/$mode.out" 2>/dev/null || true
  echo "--- stderr"; tail -60 "$work/$mode.err" 2>/dev/null || true
  exit 1
}

# run <home> [user]: starts the program, answers the box, ends it, checks its exit.
run() {
  local home=$1 user=${2:-}
  local out=$work/$mode.out err=$work/$mode.err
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
  else
    QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/quorvalin" >"$out" 2>"$err" &
  fi
  local pid=$!
  for _ in $(seq 1200); do
    grep -q '^quorvalin: started$' "$out" && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
    # The key-command file's read error box comes up before the first window.
    for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Quorvalin$' 2>/dev/null || true); do
      xdotool windowfocus --sync "$w" 2>/dev/null || true
      xdotool key Return 2>/dev/null || true
      sleep 0.3
    done
    sleep 0.1
  done
  grep -q '^quorvalin: started$' "$out" || { kill -KILL "$pid"; fail "start-up did not finish"; }
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"
  return 0
}

# The files a start reads, as a first start in an empty data root writes them, and the lists the
# user keeps beside them.
mode=first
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
  grep -qx "$must" <<<"$files" || { mode=first; fail "a first start wrote no $must"; }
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

for mode in $modes; do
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
      [ -d "$b" ] && diff -r "$a" "$b" >/dev/null || fail "$f changed"
    else
      [ "$(stat -c '%a %s' "$a")" = "$(stat -c '%a %s' "$b")" ] || fail "$f changed ($(stat -c '%a %s' "$b"))"
      if [ "$mode" = unreadable ]; then chmod 600 "$a" "$b"; fi
      cmp -s "$a" "$b" || fail "$f changed"
    fi
  done
  echo "ok   damaged start-up files: $mode"
done
