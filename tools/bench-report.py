#!/usr/bin/env python3
"""Prints every benchmark's time and its ratio to BM_WorldClone, the yardstick
against which the simulation's costs are stated."""
import json
import sys

rows = []
for path in sys.argv[1:]:
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        rows.append((b["name"], b["real_time"] * scale))

clone = next((t for n, t in rows if n.startswith("BM_WorldClone")), None)
for name, t in rows:
    ratio = f"{t / clone:8.2f} x BM_WorldClone" if clone else ""
    print(f"{name:50s} {t * 1e3:12.4f} ms  {ratio}")
