#!/usr/bin/env bash
# Writes the golden PNGs of vossmer-raster anew from the current renderer.
# Usage (from the repository root, after building the tests):
#   vossmer/raster/tests/update-goldens.sh [build folder, default build]
# Look at every changed picture (git diff --stat, then open them) before committing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=${1:-$root/build}
VOSSMER_RASTER_UPDATE_GOLDENS=1 "$build/vossmer/raster/vossmer-raster-tests" --gtest_filter='Golden*'
echo "goldens written to $root/vossmer/raster/tests/golden"
