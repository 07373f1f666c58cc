#!/usr/bin/env bash
# Checks that every tracked C++ file below ROOT (default: the repository) is as
# clang-format would write it; prints file:line of each difference and exits 1.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root" || exit 2
mapfile -d '' files < <(git ls-files -z '*.cpp' '*.hpp' '*.h' ':!third_party')
[ ${#files[@]} -eq 0 ] && exit 0
out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1)
rc=$?
if [ $rc -ne 0 ]; then
    # Keep the "file:line:col: error: ..." lines; the source echo after them is noise.
    printf '%s\n' "$out" | grep -E '^[^ ].*:[0-9]+:[0-9]+: (error|warning):' | sed 's/: error: code should be clang-formatted.*/: not formatted (run .\/dev format)/'
    echo "format: files differ from clang-format"
    exit 1
fi
exit 0
