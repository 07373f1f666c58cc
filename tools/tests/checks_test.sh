#!/usr/bin/env bash
# The two tree checks fail, naming file and line, on a planted violation, and
# pass on a clean tree; a test binary's ALONE list naming a source it lacks
# stops the configuration.
set -u
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
expect() {  # expect <name> <expected rc> <text the output must hold> <command...>
    local name=$1 rc=$2 needle=$3
    shift 3
    local out got
    out=$("$@" 2>&1)
    got=$?
    if [ "$got" -eq "$rc" ] && { [ -z "$needle" ] || grep -qF -- "$needle" <<<"$out"; }; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAILED %s: exit %s (wanted %s)\n%s\n' "$name" "$got" "$rc" "$out"
    fi
}

tree() {  # a fresh checkout with the repository's formatting rules
    rm -rf "$tmp/repo"
    mkdir -p "$tmp/repo"
    cp "$tools/../.clang-format" "$tmp/repo/"
    git -C "$tmp/repo" init -q
}
add() {  # add <path> <content>
    mkdir -p "$(dirname "$tmp/repo/$1")"
    printf '%s\n' "$2" > "$tmp/repo/$1"
    git -C "$tmp/repo" add "$1"
}

tree
add suite/x/src/a.cpp '#include "suite-base/check.hpp"'
add florvane/app/src/main.cpp '#include "vossmer-hal/hal.hpp"'
add florvane/voxel/src/v.cpp '#include "vossmer-3d/voxel_grid.hpp"'
add vossmer/x/src/b.cpp '#include <florvane-iso/iso.hpp>'
expect "layering names the file and line" 1 "vossmer/x/src/b.cpp:1: vossmer/ must not include florvane" \
    python3 "$tools/check-layering.py" "$tmp/repo"

tree
add suite/x/src/a.cpp $'#include <vector>\n#include "vossmer-gpu/gpu.hpp"'
expect "suite must not include vossmer" 1 "suite/x/src/a.cpp:2:" python3 "$tools/check-layering.py" "$tmp/repo"

tree
add florvane/physics/src/t.cpp '#include <vossmer-text/layout.hpp>'
expect "simulation must not include vossmer" 1 "florvane/physics/src/t.cpp:1:" \
    python3 "$tools/check-layering.py" "$tmp/repo"

tree
add suite/x/src/a.cpp '#include "suite-base/check.hpp"'
add florvane/app/src/main.cpp '#include "vossmer-hal/hal.hpp"'
add florvane/canvas/src/paint.cpp '#include <vossmer-raster/gpu_batch.hpp>'
expect "layering passes a clean tree" 0 "" python3 "$tools/check-layering.py" "$tmp/repo"

tree
add suite/x/src/a.cpp $'int f() { return 1; }\nint  g(int a,int b){return a+b;}'
expect "format names the file and line" 1 "suite/x/src/a.cpp:2:" bash "$tools/check-format.sh" "$tmp/repo"

tree
add suite/x/src/a.cpp $'int g(int a, int b) {\n    return a + b;\n}'
expect "format passes a formatted file" 0 "" bash "$tools/check-format.sh" "$tmp/repo"

# A test binary's ALONE list may only name its own sources.
alone() {  # alone <source named after ALONE>
    rm -rf "$tmp/alone"
    mkdir -p "$tmp/alone/tests"
    touch "$tmp/alone/tests/a_test.cpp" "$tmp/alone/tests/b_test.cpp"
    cat > "$tmp/alone/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(alone CXX)
foreach(dep GTest::gtest GTest::gmock GTest::gtest_main suite-testing)
  add_library(\${dep} INTERFACE IMPORTED)
endforeach()
add_library(lib INTERFACE)
include("$tools/../cmake/Florvane.cmake")
fv_tests(lib SOURCES tests/a_test.cpp tests/b_test.cpp ALONE $1)
CMAKE
    cmake -S "$tmp/alone" -B "$tmp/alone/build" -G Ninja
}
expect "ALONE names one of the binary's sources" 0 "" alone tests/b_test.cpp
expect "ALONE names a source the binary lacks" 1 "lib-tests: ALONE names tests/c_test.cpp" alone tests/c_test.cpp

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
