#!/usr/bin/env bash
# Writes the golden PNGs of one test binary anew from the current renderer: runs
# it with VOSSMER_UPDATE_GOLDENS=1, so every check of a golden folder made with
# vossmer::raster::golden::update_requested() writes its picture and passes.
# Usage (from the repository root, after building the tests):
#   vossmer/raster/testing/update-goldens.sh <test binary under the build folder> <gtest filter> [build folder, default build]
# e.g. vossmer/raster/testing/update-goldens.sh vossmer/raster/vossmer-raster-tests 'Golden*'
# Look at every changed picture (git diff --stat, then open them) before committing.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  sed -n '5,7p' "${BASH_SOURCE[0]}" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
binary=$1
filter=$2
build=${3:-$root/build}
VOSSMER_UPDATE_GOLDENS=1 "$build/$binary" --gtest_filter="$filter"
echo "goldens of $binary ($filter) written"
