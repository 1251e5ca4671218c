#!/usr/bin/env bash
# scripts/start_stop_e2e.sh <build dir>: starts the program in an empty data root on Xvfb, ends it
# with SIGTERM once its start-up is over (it says so on stdout), and checks that it exits with
# status 0, reports no leak and leaves the settings, the layout keys and the key-command file.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

# Without a display of its own it starts one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

home=$(mktemp -d)
trap '[ -n "${QV_KEEP_HOME:-}" ] || rm -rf "$home"' EXIT
out=$home/out.log
err=$home/err.log
QUORVALIN_HOME=$home QT_QPA_PLATFORM=xcb "$build/bin/quorvalin" >"$out" 2>"$err" &
pid=$!

fail() {
  echo "FAIL start and stop: $*"
  echo "--- stdout"; cat "$out"
  echo "--- stderr"; tail -60 "$err"
  exit 1
}

# Wait for the end of start-up, for at most two minutes.
for _ in $(seq 1200); do
  grep -q '^quorvalin: started$' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
  sleep 0.1
done
grep -q '^quorvalin: started$' "$out" || { kill -KILL "$pid"; fail "start-up did not finish"; }

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$err" && fail "the sanitizers reported a fault"

cfg=$home/config
# The settings files end their lines with CR LF.
settings=$(tr -d '\r' <"$cfg/qv.cfg")
layout=$(tr -d '\r' <"$cfg/layout.cfg")
for line in n10001=2 bitmap_folder=/ texture_folder=/; do
  grep -qx "$line" <<<"$settings" || fail "qv.cfg lacks $line"
done
for i in 0 1 2 3 4; do
  grep -qx "custom$i.panels=" <<<"$layout" || fail "layout.cfg lacks custom$i.panels="
done
size=$(stat -c %s "$cfg/key2.dat")
[ "$size" -eq 120324 ] || fail "key2.dat is $size bytes"
echo "ok   start and stop"
