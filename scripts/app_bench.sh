#!/usr/bin/env bash
# scripts/app_bench.sh <build dir> [rounds] [idle seconds]: the program timed as a user meets it,
# on an Xvfb screen of its own (1920x1080x24), each row beside its reference measured in the same
# round, every start a fresh process with a fresh data root. scripts/bench.sh runs it after the
# benchmark binaries; it prints, per row, the median and the spread ((max - min) / median) over the
# rounds (default 5), and the median of the per-round ratios to the reference.
#
#   open big.psd: launch of `quorvalin big.psd` to the first frame whose middle matches the
#     settled picture (tests/bench/app_watch.cpp), beside the library's load of the same file in a
#     fresh process (qv_open_child psd: its start to the whole picture composed), and beside the
#     floor of showing it (qv_open_floor_window: the library's load shown in one bare Qt window,
#     timed as the program is); each also as the CPU time taken until then, user and user +
#     system, all threads: the user time carries far less of a shared machine's noise;
#   PNG import: qv_open_child image on a 4000 x 3000 photo-like PNG beside libpng's plain decode
#     of it (qv_open_child libpng) and beside the floor of an import (qv_open_child libpng_tiles:
#     that decode copied into a new picture's tiles), fresh processes, times and CPU times as above;
#   start-up: launch of `quorvalin` to its first window mapped, beside a minimal Qt 6 window (one
#     QWidget shown, qv_bare_qt_window) started the same way, and beside the same window linked
#     with the program's shared libraries (qv_bare_qt_window_program_libs: the floor of loading
#     them; Qt Multimedia is not among them: it loads with the sound module at the first sound);
#   script: launch of `quorvalin` to the end of its start-up (its "quorvalin: started" line: the
#     loop is free to answer) with a damaged start-up script script/qv.vsk, beside the same start
#     with the shipped one, each a fresh process and data root: 1,000 lines of `void f(){}` (999
#     build errors in the console) and 64 MiB of random bytes; also launch to the first window;
#   idle: the CPU time the program takes over the idle seconds (default 30; 0 leaves the row out)
#     with big.psd open and no input, as a share of one core, beside the minimal Qt window woken
#     by a 200 ms timer that does nothing (the floor of the program's own 200 ms timer) over the
#     same seconds, and beside that window reading the memory status at each tick as every idle
#     pass of the program must (qv_bare_qt_window_meminfo); 3 rounds unless QV_IDLE_ROUNDS says;
#
# QV_APP_ROWS names the rows to run (any of "open png start script idle", default all of them): e.g.
# QV_APP_ROWS=start scripts/app_bench.sh build/gcc 20 runs only the start-up rows, over 20 rounds.
#
# big.psd is the shared make-big-psd.js picture (node and npm ag-psd, as the opening benchmarks
# make it into <build dir>/bench-data); QV_BIG_PSD names another file, such as the three-layer
# picture of scripts/make_three_layer_psd.js.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: app_bench.sh <build dir> [rounds] [idle seconds]}" && pwd)
rounds=${2:-5}
idle_s=${3:-30}
bin=$build/bin

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$rounds" "$idle_s"
fi
rows=" ${QV_APP_ROWS:-open png start script idle} "
want() { [[ $rows == *" $1 "* ]]; }

needed="quorvalin qv_app_watch qv_bare_qt_window qv_bare_qt_window_program_libs"
want open && needed="$needed qv_open_floor_window"
if want open || want png; then needed="$needed qv_open_child"; fi
for p in $needed; do
  [ -x "$bin/$p" ] || { echo "app_bench.sh: $bin/$p is not built" >&2; exit 1; }
done

big=${QV_BIG_PSD:-$build/bench-data/big.psd}
if [ ! -e "$big" ]; then
  shared=${QV_SHARED_BENCH:-$root/../shared/bench}
  modules=$build/agpsd/node_modules
  if command -v node >/dev/null && [ -e "$modules/ag-psd/package.json" ] && [ -e "$shared/make-big-psd.js" ]; then
    mkdir -p "$(dirname "$big")"
    NODE_PATH=$modules node "$shared/make-big-psd.js" "$big.part" >/dev/null && mv "$big.part" "$big"
  fi
fi
if want open || want idle; then
  [ -e "$big" ] || { echo "app_bench.sh: no big.psd (needs node and npm ag-psd, or QV_BIG_PSD)" >&2; exit 1; }
fi
name=$(basename "$big")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
results=$tmp/results
: >"$results"

# A new data root that takes no shipped resources (it holds the note of a finished copy): the
# rows time the program's own start, not the copy a first start makes.
fresh_home() {
  local home
  home=$(mktemp -d "$tmp/home.XXXXXX")
  mkdir "$home/config"
  printf 'No shipped resources for this benchmark.\r\n' >"$home/config/resources_copied.txt"
  echo "$home"
}
# value_of <key> <text>: the number after "key " in the text.
value_of() { sed -n "s/^$1 //p" <<<"$2" | head -1; }
# field <key> <line>: the number after "key " in a line of "key value" pairs.
field() { awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }' <<<"$2"; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

# cpu_ns <pid>: the CPU time all threads of the process have had, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
# cpu_share <pid> <seconds>: the share of one core the process took over the seconds, in percent.
cpu_share() {
  local a b
  a=$(cpu_ns "$1")
  sleep "$2"
  b=$(cpu_ns "$1")
  awk -v a="$a" -v b="$b" -v s="$2" 'BEGIN { printf "%.4f", (b - a) / 1e9 / s * 100 }'
}

# wait_window <pid> <title>: waits a minute at most for a visible window of the process with that title.
wait_window() {
  for _ in $(seq 600); do
    xdotool search --onlyvisible --pid "$1" --name "$2" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# The library's time is the loader's own, from its start to the picture composed: its process's
# teardown (hundreds of megabytes handed back) is not part of an open.
# Beside each time, the CPU time (user and system, all threads) the process had taken by then: on a
# shared machine the wall time carries the others' load, the user time far less of it; the system
# time is mostly the kernel clearing fresh pages, which swings with the machine's free memory.
library_load() {
  local out
  out=$("$bin/qv_open_child" psd "$big")
  lib_ms=$(field ms "$out")
  lib_user=$(field user_ms "$out")
  lib_sys=$(field sys_ms "$out")
}
for ((r = 1; r <= rounds; r++)); do
  # The library's load of the file in a fresh process, the program showing it, and the floor
  # window (the library's load shown in one bare Qt window). A process that frees a gigabyte makes
  # the next one's fresh memory dearer on some virtual machines: the three take turns at going
  # first. A round whose watcher fails (no display, a timeout) is left out and said so.
  if want open; then
    open_ok=1
    for ((k = 0; k < 3; k++)); do
      case $(((r + k) % 3)) in
        0) library_load ;;
        1) app=$(QUORVALIN_HOME=$(fresh_home) "$bin/qv_app_watch" --title "$name" --settle 2000 -- "$bin/quorvalin" "$big") || open_ok=0 ;;
        2) floor=$("$bin/qv_app_watch" --title "$name" --settle 2000 -- "$bin/qv_open_floor_window" "$big") || open_ok=0 ;;
      esac
    done
    if ((open_ok)); then
      app_user=$(value_of frame_user_ms "$app") app_sys=$(value_of frame_sys_ms "$app")
      echo "open $(value_of frame_ms "$app") $lib_ms" >>"$results"
      echo "open_user $app_user $lib_user" >>"$results"
      echo "open_cpu $(sum "$app_user" "$app_sys") $(sum "$lib_user" "$lib_sys")" >>"$results"
      echo "open_floor $(value_of frame_ms "$app") $(value_of frame_ms "$floor")" >>"$results"
      echo "open_floor_user $app_user $(value_of frame_user_ms "$floor")" >>"$results"
      echo "floor_lib $(value_of frame_ms "$floor") $lib_ms" >>"$results"
    else
      echo "app_bench.sh: open round $r left out" >&2
    fi
  fi

  if ! want start; then
    :
  elif out=$(QUORVALIN_HOME=$(fresh_home) "$bin/qv_app_watch" -- "$bin/quorvalin") &&
    ref=$("$bin/qv_app_watch" -- "$bin/qv_bare_qt_window") &&
    libs=$("$bin/qv_app_watch" -- "$bin/qv_bare_qt_window_program_libs"); then
    echo "start $(value_of mapped_ms "$out") $(value_of mapped_ms "$ref")" >>"$results"
    echo "start_libs $(value_of mapped_ms "$out") $(value_of mapped_ms "$libs")" >>"$results"
  else
    echo "app_bench.sh: start-up round $r left out" >&2
  fi
done

# Start-up with a damaged start-up script, beside the shipped one, the three starts taking turns at
# going first.
if want script; then
  scripts=$tmp/scripts
  mkdir -p "$scripts"
  awk 'BEGIN { for (i = 0; i < 1000; i++) print "void f(){}" }' >"$scripts/errors.vsk"
  head -c $((64 << 20)) /dev/urandom >"$scripts/random.vsk"
  cp "$root/resources/script/qv.vsk" "$scripts/shipped.vsk"
fi
# script_start <kind>: a fresh data root whose script/qv.vsk is that script, started and watched;
# sets started and window (milliseconds), or fails.
script_start() {
  local home out
  home=$(fresh_home)
  mkdir -p "$home/script"
  cp "$scripts/$1.vsk" "$home/script/qv.vsk"
  out=$(QUORVALIN_HOME=$home "$bin/qv_app_watch" --line "quorvalin: started" -- "$bin/quorvalin") || return 1
  rm -rf "$home"
  started=$(value_of line_ms "$out")
  window=$(value_of mapped_ms "$out")
}
script_rounds=$rounds
want script || script_rounds=0
for ((r = 1; r <= script_rounds; r++)); do
  script_ok=1
  for ((k = 0; k < 3; k++)); do
    case $(((r + k) % 3)) in
      0) script_start shipped && shipped_started=$started shipped_window=$window || script_ok=0 ;;
      1) script_start errors && errors_started=$started errors_window=$window || script_ok=0 ;;
      2) script_start random && random_started=$started random_window=$window || script_ok=0 ;;
    esac
  done
  if ((script_ok == 0)); then
    echo "app_bench.sh: start-up script round $r left out" >&2
    continue
  fi
  {
    echo "script_errors $errors_started $shipped_started"
    echo "script_random $random_started $shipped_started"
    echo "script_errors_window $errors_window $shipped_window"
    echo "script_random_window $random_window $shipped_window"
  } >>"$results"
done

# PNG import: the program's import of a 4000 x 3000 photo-like PNG (qv_open_child image: its start
# to the one-layer picture made) beside libpng's plain decode of the same file into four-byte
# pixels (qv_open_child libpng) and beside the floor of an import (qv_open_child libpng_tiles: that
# decode's rows copied into the tiles of a new picture), each a fresh process, taking turns at
# going first; three times the rounds, as each takes a fifth of a second.
photo=$build/bench-data/photo-4000x3000.png
if want png && [ ! -e "$photo" ]; then
  mkdir -p "$(dirname "$photo")"
  "$bin/qv_open_child" photo "$photo.part.png" && mv "$photo.part.png" "$photo"
fi
png_rounds=$((3 * rounds))
want png || png_rounds=0
for ((r = 1; r <= png_rounds; r++)); do
  png_ok=1
  for ((k = 0; k < 3; k++)); do
    case $(((r + k) % 3)) in
      0) ours=$("$bin/qv_open_child" image "$photo") || png_ok=0 ;;
      1) ref=$("$bin/qv_open_child" libpng "$photo") || png_ok=0 ;;
      2) tiles=$("$bin/qv_open_child" libpng_tiles "$photo") || png_ok=0 ;;
    esac
  done
  if ((png_ok == 0)); then
    echo "app_bench.sh: PNG round $r left out" >&2
    continue
  fi
  echo "png $(field ms "$ours") $(field ms "$ref")" >>"$results"
  echo "png_user $(field user_ms "$ours") $(field user_ms "$ref")" >>"$results"
  echo "png_cpu $(sum "$(field user_ms "$ours")" "$(field sys_ms "$ours")") $(sum "$(field user_ms "$ref")" "$(field sys_ms "$ref")")" >>"$results"
  echo "png_floor $(field ms "$ours") $(field ms "$tiles")" >>"$results"
  echo "png_floor_user $(field user_ms "$ours") $(field user_ms "$tiles")" >>"$results"
  echo "png_floor_cpu $(sum "$(field user_ms "$ours")" "$(field sys_ms "$ours")") $(sum "$(field user_ms "$tiles")" "$(field sys_ms "$tiles")")" >>"$results"
done

# Idle: fewer rounds, each idle_s long.
idle_rounds=${QV_IDLE_ROUNDS:-$((rounds < 3 ? rounds : 3))}
want idle || idle_rounds=0
((idle_s > 0)) || idle_rounds=0
for ((r = 1; r <= idle_rounds; r++)); do
  QUORVALIN_HOME=$(fresh_home) "$bin/quorvalin" "$big" >/dev/null 2>&1 &
  app=$!
  "$bin/qv_bare_qt_window" --timer 200 >/dev/null 2>&1 &
  bare=$!
  "$bin/qv_bare_qt_window_meminfo" --timer 200 >/dev/null 2>&1 &
  floor=$!
  wait_window "$app" "$name" || { kill "$app" "$bare" "$floor"; echo "app_bench.sh: the picture never showed" >&2; exit 1; }
  # The idle passes finish what the open left (thumbnails, the navigator) first: the measure
  # starts once two seconds pass with under 2 % of a core, or after two minutes.
  for _ in $(seq 60); do
    [ "$(awk -v s="$(cpu_share "$app" 2)" 'BEGIN { print (s < 2) }')" = 1 ] && break
  done
  cpu_share "$app" "$idle_s" >"$tmp/app_share" &
  watcher=$!
  cpu_share "$floor" "$idle_s" >"$tmp/floor_share" &
  floor_watcher=$!
  share_bare=$(cpu_share "$bare" "$idle_s")
  wait "$watcher" "$floor_watcher"
  echo "idle $(cat "$tmp/app_share") $share_bare" >>"$results"
  echo "idle_floor $(cat "$tmp/app_share") $(cat "$tmp/floor_share")" >>"$results"
  kill -TERM "$app" "$bare" "$floor" 2>/dev/null || true
  wait "$app" "$bare" "$floor" 2>/dev/null || true
done

python3 - "$results" "$rounds" "$idle_s" "$name" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    kind, ours, ref = line.split()
    rows.setdefault(kind, []).append((float(ours), float(ref)))
titles = {
    "open": ("open %s: launch to the settled picture's first frame (ms)" % sys.argv[4], "library load, fresh process"),
    "open_user": ("  the same, user CPU time until then (ms)", "library load's user CPU time"),
    "open_cpu": ("  the same, user + system CPU time until then (ms)", "library load's user + system CPU"),
    "open_floor": ("  the same frame (ms)", "floor: library load shown in one bare Qt window"),
    "open_floor_user": ("  the same, user CPU time (ms)", "the floor's user CPU time"),
    "floor_lib": ("  floor: library load shown in one bare Qt window (ms)", "library load, fresh process"),
    "png": ("PNG import 4000x3000, fresh process (ms)", "libpng decode, fresh process"),
    "png_user": ("  the same, user CPU time (ms)", "libpng's user CPU time"),
    "png_cpu": ("  the same, user + system CPU time (ms)", "libpng's user + system CPU time"),
    "png_floor": ("  the same import (ms)", "floor: libpng's decode into a new picture's tiles"),
    "png_floor_user": ("  the same, user CPU time (ms)", "the floor's user CPU time"),
    "png_floor_cpu": ("  the same, user + system CPU time (ms)", "the floor's user + system CPU time"),
    "start": ("start-up: launch to the first window mapped (ms)", "minimal Qt window"),
    "start_libs": ("start-up, the same runs (ms)", "minimal Qt window loading the program's libraries"),
    "script_errors": ("start-up to its end, qv.vsk of 999 build errors (ms)", "the shipped qv.vsk"),
    "script_random": ("start-up to its end, qv.vsk of 64 MiB random bytes (ms)", "the shipped qv.vsk"),
    "script_errors_window": ("  the same runs, to the first window (ms)", "the shipped qv.vsk"),
    "script_random_window": ("  the same runs, to the first window (ms)", "the shipped qv.vsk"),
    "idle": ("idle %s s with %s open (%% of a core)" % (sys.argv[3], sys.argv[4]), "minimal Qt window, 200 ms timer"),
    "idle_floor": ("  the same rounds (% of a core)", "floor: that window reading the memory status each tick"),
}
print("== app_bench (%s rounds under Xvfb; idle %d rounds)" % (sys.argv[2], len(rows.get("idle", []))))
for kind in ("open", "open_user", "open_cpu", "open_floor", "open_floor_user", "floor_lib",
             "png", "png_user", "png_cpu", "png_floor", "png_floor_user", "png_floor_cpu", "start", "start_libs",
             "script_errors", "script_errors_window", "script_random", "script_random_window", "idle", "idle_floor"):
    if kind not in rows:
        continue
    ours = [o for o, _ in rows[kind]]
    refs = [r for _, r in rows[kind]]
    med, ref_med = statistics.median(ours), statistics.median(refs)
    spread = lambda v: (max(v) - min(v)) / statistics.median(v) * 100 if statistics.median(v) else 0
    ratios = [o / r for o, r in rows[kind] if r > 0]
    line = "  %-62s median %-8.4g spread %5.1f%%   %s median %-8.4g spread %5.1f%%" % (
        titles[kind][0], med, spread(ours), titles[kind][1], ref_med, spread(refs))
    if ratios:
        line += "   ratio %.2fx [%.2f-%.2f]" % (statistics.median(ratios), min(ratios), max(ratios))
        if len(ratios) >= 4:
            q = statistics.quantiles(ratios, n=4)
            line += " middle half %.2f-%.2f" % (q[0], q[2])
        line += " (%d rounds)" % len(ratios)
    print(line)
EOF
