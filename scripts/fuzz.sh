#!/usr/bin/env bash
# scripts/fuzz.sh <fuzz build dir> <seconds>: replays each target's seeds and regression files,
# then fuzzes it for the given time. Targets run side by side; any crash, leak, timeout or OOM
# fails the run and leaves its input under <build>/fuzz-artifacts.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-work"

run_one() {
  local bin=$1 seconds=$2 root=$3 build=$4
  local name
  name=$(basename "$bin" _fuzz)
  local seeds="$root/fuzz/corpus/$name" regress="$root/fuzz/regressions/$name"
  local work="$build/fuzz-work/$name"
  local log="$build/fuzz-artifacts/$name.log"
  mkdir -p "$work"
  local opts=(-rss_limit_mb=2560 -timeout=25 -artifact_prefix="$build/fuzz-artifacts/$name-")
  local inputs=()
  [ -d "$seeds" ] && inputs+=("$seeds")
  [ -d "$regress" ] && inputs+=("$regress")
  if [ ${#inputs[@]} -gt 0 ]; then
    if ! "$bin" "${opts[@]}" -runs=0 "${inputs[@]}" >"$log" 2>&1; then
      echo "FAIL $name (seeds)"; tail -40 "$log"; return 1
    fi
  fi
  if [ "$seconds" -gt 0 ]; then
    if ! "$bin" "${opts[@]}" -max_total_time="$seconds" "$work" "${inputs[@]}" >>"$log" 2>&1; then
      echo "FAIL $name (fuzzing)"; tail -40 "$log"; return 1
    fi
  fi
  echo "ok   $name"
}
export -f run_one

# Listed with NUL ends: the clone's path may hold spaces.
targets() { find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x -print0 | sort -z; }
[ -n "$(targets | tr -d '\0')" ] || { echo "no fuzz targets"; exit 0; }
targets | xargs -0 -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$build"
