#!/usr/bin/env bash
# scripts/fuzz.sh <fuzz build dir> <seconds>: replays each target's seeds and regression files,
# then fuzzes it for the given time. Targets run side by side; any crash, leak, timeout or OOM
# fails the run and leaves its input under <build>/fuzz-artifacts; an input past the timeout fails
# it only when it takes that long run again alone (only_slow). QV_FUZZ_TIMEOUT sets the timeout
# (default 25 s).
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-work"

# A target's run that failed only because an input ran past the timeout says nothing of the input
# when the machine was busy: libFuzzer's timeout is on the clock, and beside the end-to-end steps,
# the ThreadSanitizer build and the other targets a run can wait for a processor longer than the
# input needs one. only_slow <target> <log> <seconds>: whether the run ended so, and the input it
# wrote, run again alone with the same limit on processor time instead (and a generous one on the
# clock, for an input that hangs without using the processor), passes.
only_slow() {
  local bin=$1 log=$2 seconds=$3 unit
  grep -q 'ERROR: libFuzzer: timeout' "$log" || return 1
  unit=$(sed -n 's/.*Test unit written to \(.*timeout-[0-9a-f]*\)$/\1/p' "$log" | tail -1)
  [ -n "$unit" ] && [ -f "$unit" ] || return 1
  if (ulimit -t "$seconds" && exec timeout $((seconds * 20)) "$bin" -timeout=0 -rss_limit_mb=2560 -runs=1 "$unit") \
    >>"$log" 2>&1; then
    echo "note: $(basename "$bin") ran an input past ${seconds} s on the clock while the machine was busy; alone it ran within ${seconds} s of processor time" >>"$log"
    rm -f "$unit"
    return 0
  fi
  return 1
}
export -f only_slow

# run_watched <log> <target> <arguments...>: the target run with the arguments, its output added to
# the log. libFuzzer reports an input past its timeout from a signal handler, which can hang for
# good when the signal came while the target held a lock the report needs (the allocator's): a run
# still going QV_FUZZ_STUCK_SECONDS (default 120) after its "ALARM" line is ended, with a note in
# the log, and returns 124.
run_watched() {
  local log=$1 grace=${QV_FUZZ_STUCK_SECONDS:-120} since= from p
  shift
  from=$(($(stat -c %s "$log") + 1))
  "$@" >>"$log" 2>&1 &
  p=$!
  while kill -0 "$p" 2>/dev/null; do
    if [ -z "$since" ]; then
      if tail -c +"$from" "$log" | grep -q 'ALARM: working on the last Unit'; then since=$SECONDS; fi
    elif ((SECONDS - since >= grace)); then
      kill -KILL "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
      echo "note: $(basename "$1") hung in its own report of an input past the timeout, and was ended" >>"$log"
      return 124
    fi
    sleep 1
  done
  wait "$p"
}
export -f run_watched

# run_with_patience <target> <log> <seconds> <arguments...>: the target run with the arguments; a
# run that ended only_slow, or hung in its report of the timeout, is made again, ten times at most
# (a busy machine can keep a target from the processor for a long while, and the run starts again
# from its first input).
run_with_patience() {
  local bin=$1 log=$2 seconds=$3 tries status
  shift 3
  for tries in $(seq 10); do
    status=0
    run_watched "$log" "$bin" "$@" || status=$?
    [ "$status" -ne 0 ] || return 0
    [ "$tries" -lt 10 ] || return 1
    [ "$status" -eq 124 ] || only_slow "$bin" "$log" "$seconds" || return 1
  done
}
export -f run_with_patience

run_one() {
  local bin=$1 seconds=$2 root=$3 build=$4
  local name
  name=$(basename "$bin" _fuzz)
  local seeds="$root/fuzz/corpus/$name" regress="$root/fuzz/regressions/$name"
  local work="$build/fuzz-work/$name"
  local log="$build/fuzz-artifacts/$name.log"
  local timeout=${QV_FUZZ_TIMEOUT:-25}
  mkdir -p "$work"
  : >"$log"
  local opts=(-rss_limit_mb=2560 -timeout="$timeout" -artifact_prefix="$build/fuzz-artifacts/$name-")
  local inputs=()
  [ -d "$seeds" ] && inputs+=("$seeds")
  [ -d "$regress" ] && inputs+=("$regress")
  if [ ${#inputs[@]} -gt 0 ]; then
    if ! run_with_patience "$bin" "$log" "$timeout" "${opts[@]}" -runs=0 "${inputs[@]}"; then
      echo "FAIL $name (seeds)"; tail -40 "$log"; return 1
    fi
  fi
  if [ "$seconds" -gt 0 ]; then
    local status tries
    # A run that hung in its report of a timeout is fuzzed again, once.
    for tries in 1 2; do
      status=0
      run_watched "$log" "$bin" "${opts[@]}" -max_total_time="$seconds" "$work" "${inputs[@]}" || status=$?
      [ "$status" -eq 124 ] || break
    done
    if [ "$status" -ne 0 ] && ! only_slow "$bin" "$log" "$timeout"; then
      echo "FAIL $name (fuzzing)"; tail -40 "$log"; return 1
    fi
  fi
  echo "ok   $name"
}
export -f run_one

# Listed with NUL ends: the clone's path may hold spaces.
targets() { find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x -print0 | sort -z; }
[ -n "$(targets | tr -d '\0')" ] || { echo "no fuzz targets"; exit 0; }
# Twice as many targets as processors at a time: a target's fuzzing lasts a span of the clock, and
# beside other work it gets a share of a processor, not the whole of one.
targets | xargs -0 -P "${QV_FUZZ_JOBS:-$(($(nproc) * 2))}" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$build"
