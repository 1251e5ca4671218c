#!/usr/bin/env bash
# Rewrites the seed files of the PSD fuzz target (fuzz/corpus/psd) from the files library's tests.
# Needs a built test tree: scripts/make_psd_seeds.sh [build dir, default build/test].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
mkdir -p "$root/fuzz/corpus/psd"
QV_PSD_SEED_DIR="$root/fuzz/corpus/psd" "$build/bin/q_files_test" --gtest_filter='psd_seeds.WriteFuzzSeeds'
