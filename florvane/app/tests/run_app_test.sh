#!/usr/bin/env bash
# tools/run-app --shot without a display: a private Xvfb, a 1120 × 720 PNG
# that is not one colour, the server gone afterwards, status 0.
# Usage: run_app_test.sh <run-app> <program> <vossmer-ui-shot> [seconds before the shot]
set -uo pipefail
run_app=$1 program=$2 shot_tool=$3 after=${4:-3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

env -u DISPLAY FV_UI_SHOT="$shot_tool" "$run_app" "$program" --shot "$dir/shot.png" --after "$after" >"$dir/out" 2>&1
rc=$?
cat "$dir/out"
[ $rc -eq 0 ] || { echo "FAIL: run-app ended with $rc"; exit 1; }
display=$(sed -n 's/.*private display \(:[0-9]*\);.*/\1/p' "$dir/out")
[ -n "$display" ] || { echo "FAIL: no private display named"; exit 1; }
if xdpyinfo -display "$display" >/dev/null 2>&1; then
    echo "FAIL: the private X server $display still answers"
    exit 1
fi
python3 - "$dir/shot.png" <<'PY' || exit 1
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, header = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
width, height, depth, colour = header[:4]
if (width, height) != (1120, 720):
    sys.exit(f"FAIL: the PNG is {width} x {height}")
channels = {2: 3, 6: 4}[colour]
raw, stride, bpp = zlib.decompress(idat), width * channels, channels
rows, previous, at = [], bytearray(stride), 0
for _ in range(height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = previous[i]
        c = previous[i - bpp] if i >= bpp else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    previous = line
colours = {rows[y][x * channels:(x + 1) * channels] for y in range(0, height, 7) for x in range(0, width, 7)}
if len(colours) < 2:
    sys.exit("FAIL: the PNG is one colour")
print(f"PNG {width} x {height}, {len(colours)} colours sampled")
PY
echo "PASS"
