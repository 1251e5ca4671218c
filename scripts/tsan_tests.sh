#!/usr/bin/env bash
# scripts/tsan_tests.sh <build dir> <jobs>: builds the foundation and document tests and the brush
# rows' test under ThreadSanitizer in <build dir>, then runs them side by side, the document tests
# in <jobs> shards; each run's output follows in order. ./test runs it beside the end-to-end steps.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=$2
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_TSAN=ON \
  -DQV_BENCH=OFF -DQV_GUI=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target q_foundation_test q_document_test q_brush_tsan_test

export TSAN_OPTIONS=halt_on_error=1
# Every document test that can run work on the pool (compositing, painting, undo, selection);
# left out are the exhaustive checks of single-threaded kernels and the long randomised runs,
# which take minutes under ThreadSanitizer and touch no thread (ASan runs them above).
single_threaded='BlendReference.*:SelectionMorphology.*:MaskMorphology.*:FilterPixels.*:Thumbnails.*:PenPoints.*'
single_threaded+=':PicSizes.LargePicture*:PicSizes.FailedAllocation*:RandomLayerOps.*:WholeEdits.*'
logs=$build/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
names=()
pids=()
# start <name> <command...>: runs the command in the background, its output kept for later.
start() {
  "${@:2}" >"$logs/${#names[@]}.log" 2>&1 &
  pids+=($!)
  names+=("$1")
}
start "foundation tests" "$build/bin/q_foundation_test" --gtest_brief=1
for ((shard = 0; shard < jobs; shard++)); do
  start "document tests, shard $((shard + 1)) of $jobs" env GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$shard" \
    "$build/bin/q_document_test" --gtest_brief=1 --gtest_filter="-$single_threaded"
done
start "brush rows on the worker pool" "$build/bin/q_brush_tsan_test" --gtest_brief=1 --gtest_filter='normal_brush.*Workers*'
failed=0
for i in "${!names[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "-- ${names[$i]}"
  cat "$logs/$i.log"
  if [ "$status" -ne 0 ]; then
    echo "FAIL under ThreadSanitizer (status $status): ${names[$i]}"
    failed=1
  fi
done
exit "$failed"
