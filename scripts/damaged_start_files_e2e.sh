#!/usr/bin/env bash
# scripts/damaged_start_files_e2e.sh <build dir>: starts the program on Xvfb in data roots whose
# start-up files (those under config/, the named colours, a swatch file, a layout slot and the
# start-up script) are each damaged one way (cut in half, random bytes, 10 MiB of text that is no
# such file, a folder in the file's place, and, when a user other than root can run it, no read
# permission), then with a start-up script of 999 build errors and one of 64 MiB of random bytes. Each time the program must come up (the key-command file's read error box answered
# when it shows), say something about a damaged file at most once (exactly once for a folder or
# an unreadable file it reads at start-up), end with status 0 on SIGTERM, and leave the damaged
# files exactly as they were. A half file of a kind the program rewrites at every end (the
# settings, the shortcuts) is only required to start. A temporary file a killed save of the slot
# left must be gone after the start.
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

# as_user <user> <command...>: the command as that user, without root's groups.
as_user() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$@"
}

# other_program <user>: copies the program, and what it loads or reads beside it, into a folder
# of the data roots' parent, which that user can enter: the build may lie where only its owner can
# go (a clone in root's home, mode 700). Fails when the user cannot reach the copy after all.
other_program() {
  local user=$1 f
  program=$work/program
  mkdir -p "$program"
  for f in quorvalin libqv_sound_qt.so; do
    if [ -f "$build/bin/$f" ]; then cp "$build/bin/$f" "$program/"; fi
  done
  cp "$e2e_root/tests/lsan.supp" "$program/"
  chmod -R a+rX "$program"
  as_user "$user" test -x "$program/quorvalin" -a -r "$program/lsan.supp" 2>/dev/null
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
    # The temporary folder (the undo swap files' "qv-<uid>" folder is made there) and Qt's
    # runtime folder are that user's own inside the work folder, which goes with this script
    # however it ends: left in the system's temporary folder they would belong to that user.
    local tmp=$work/tmp-$user runtime=$work/runtime-$user
    install -d -o "$user" -g "$(id -g "$user")" -m 700 "$tmp" "$runtime"
    # From the copy's folder: the folder this script runs in may be closed to that user. The output
    # is emptied first, as e2e_launch does.
    : >"$out"
    : >"$err"
    (cd "$program" && exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
      env QUORVALIN_HOME="$home" QT_QPA_PLATFORM=xcb XAUTHORITY="$cookie" HOME="$home" \
      TMPDIR="$tmp" XDG_RUNTIME_DIR="$runtime" \
      LSAN_OPTIONS="suppressions=$program/lsan.supp:print_suppressions=0" \
      "$program/quorvalin" >"$out" 2>"$err") &
    pid=$!
  else
    e2e_launch quorvalin
  fi
  e2e_wait_started started_or_answer
  e2e_end_on_sigterm
}

# The files a start reads, as a first start in an empty data root writes them, and the lists, the
# named colours, a swatch file, a layout slot and the start-up script the user keeps beside them.
# The shipped first layout with the named colours shown in its left column: its columns read them
# and the swatch files at start-up.
named_colours_layout() {
  { cat "$e2e_root/resources/config/layout1280.cfg"; printf 'panel[0,0][41].visible=1\r\n'; } >"$1"
}
use_mode first
first=$work/first
mkdir -p "$first/config"
named_colours_layout "$first/config/layout.cfg"
run "$first"
cfg=$first/config
printf '/tmp/a.psd\r\n/tmp/b.png\r\n' >"$cfg/recent_files.txt"
printf '1.0\r\n5.0\r\n20.0\r\n' >"$cfg/brush_size.txt"
printf '640 x 480\r\n800 x 600\r\n' >"$cfg/preset_sizes.txt"
printf '0.25\r\n0.5\r\n1\r\n2\r\n' >"$cfg/scale.txt"
# A named colour list far longer than the 1000 rows a list takes.
awk 'BEGIN { for (i = 0; i < 32000; i++) printf "c#102030\r\n" }' >"$cfg/col.txt"
for i in 0 1 2 3 4; do
  [ -f "$cfg/cols0$i.act" ] || fail "a first start wrote no cols0$i.act"
done
head -c 768 /dev/urandom >"$cfg/cols00.act"
cp "$cfg/layout.cfg" "$cfg/layout1.cfg"
mkdir -p "$first/script"
cp "$e2e_root/resources/script/qv.vsk" "$first/script/qv.vsk"
# The shipped files the first start copied in from beside the program, and the note that says
# so, are none of these: left out, but for the preset sizes, which the list above replaced.
copied=$(
  cd "$e2e_root/resources" && find config -maxdepth 1 -type f ! -name preset_sizes.txt
  echo config/resources_copied.txt
)
files=$(cd "$first" && find config -maxdepth 1 -type f ! -name '*.bak' | grep -vxF "$copied" | sort; echo script/qv.vsk)
for must in qv.cfg layout.cfg key.txt key2.dat brush.cfg; do
  grep -qx "config/$must" <<<"$files" || fail "a first start wrote no $must"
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
# Files a start does not read (a slot is read when the user loads it) or reports otherwise (the
# key-command file in its box): the program need not say anything of them.
unsaid="layout1.cfg key2.dat"

# The unreadable files: as this user when it is not root; root reads every file, so then as
# nobody, from a copy of the program that user can reach.
modes="truncated random junk folder"
nonroot=
if [ "$(id -u)" -ne 0 ]; then
  modes="$modes unreadable"
elif ! id nobody >/dev/null 2>&1 || ! setpriv --reuid=nobody true 2>/dev/null; then
  echo "skip damaged start-up files (unreadable): root reads every file, and no user nobody can be switched to"
elif ! other_program nobody; then
  echo "skip damaged start-up files (unreadable): user nobody cannot reach a copy of the program under $work"
else
  modes="$modes unreadable"
  nonroot=nobody
fi

# said <path>: how many lines of the program's stderr name the file.
said() { grep -cF -- "$1" "$err" || true; }

for m in $modes; do
  use_mode "$m"
  home=$work/$mode
  mkdir -p "$home"
  cp -a "$cfg" "$home/config"
  cp -a "$first/script" "$home/script"
  # The files as they were, to compare with afterwards: copied once damaged; unreadable ones,
  # which a user other than root cannot copy, copied before and made unreadable alike.
  rm -rf "$work/$mode.before"
  mkdir -p "$work/$mode.before"
  if [ "$mode" = unreadable ]; then
    cp -a "$home/config" "$home/script" "$work/$mode.before/"
    for f in $files; do damage "$mode" "$home/$f"; damage "$mode" "$work/$mode.before/$f"; done
  else
    for f in $files; do damage "$mode" "$home/$f"; done
    cp -a "$home/config" "$home/script" "$work/$mode.before/"
  fi
  # The first layout the program falls back on when the working one cannot be read.
  named_colours_layout "$home/config/layout1280.cfg"
  # A save of the slot killed midway.
  printf 'half of a slot' >"$home/config/layout1.cfg.qvtmp"
  user=
  if [ "$mode" = unreadable ] && [ -n "$nonroot" ]; then
    chmod 777 "$home" "$home/config" "$home/script"
    user=$nonroot
  fi
  run "$home" $user
  [ ! -e "$home/config/layout1.cfg.qvtmp" ] || fail "the slot's leftover temporary file is still there"
  for f in $files; do
    name=$(basename "$f")
    n=$(said "$home/$f")
    [ "$n" -le 1 ] || fail "$f was reported $n times"
    if [ "$n" -eq 0 ] && { [ "$mode" = folder ] || [ "$mode" = unreadable ]; } && ! grep -qw "$name" <<<"$unsaid"; then
      fail "$f was not reported"
    fi
    if [ "$mode" = truncated ] && grep -qw "$name" <<<"$rewritten_when_cut"; then continue; fi
    a=$work/$mode.before/$f b=$home/$f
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

# A start-up script of 1,000 functions of one name (999 build errors for the console), and one of
# 64 MiB of random bytes: each start comes up and ends on SIGTERM, the script left as it was.
for kind in errors huge; do
  use_mode "script_$kind"
  home=$work/$mode
  mkdir -p "$home/script"
  case $kind in
    errors) awk 'BEGIN { for (i = 0; i < 1000; i++) printf "void f(){}\r\n" }' >"$home/script/qv.vsk" ;;
    huge) head -c $((64 << 20)) /dev/urandom >"$home/script/qv.vsk" ;;
  esac
  sum=$(cksum <"$home/script/qv.vsk")
  run "$home"
  [ "$(cksum <"$home/script/qv.vsk")" = "$sum" ] || fail "script/qv.vsk changed"
  rm -rf "$home"
  echo "ok   damaged start-up files: $mode"
done
