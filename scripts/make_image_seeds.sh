#!/usr/bin/env bash
# Rewrites the seed files of the image fuzz target (fuzz/corpus/image) from the fixtures of the
# foundation tests. Needs a built test tree: scripts/make_image_seeds.sh [build dir, default build/test].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
mkdir -p "$root/fuzz/corpus/image"
QV_IMAGE_SEED_DIR="$root/fuzz/corpus/image" "$build/bin/q_foundation_test" --gtest_filter='CxImage.WriteFuzzSeeds'
