#!/usr/bin/env python3
"""Runs the bank benchmark once and prints each operation as a ratio of its floor, with the
spread of the repetitions beside the medians: an in-process floor of a few milliseconds is
easily disturbed on a shared machine, and the spread says how far to trust a ratio."""
import json, statistics, subprocess, sys

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/bank_bench"
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 7
out = subprocess.run([exe, "--benchmark_format=json", f"--benchmark_repetitions={reps}"],
                     check=True, capture_output=True, text=True).stdout
runs = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b)

def times(name, n): return [r["real_time"] for r in runs[f"{name}/{n}"]]
def med(name, n): return statistics.median(times(name, n))
def spread(name, n):
    t = times(name, n)
    return (max(t) - min(t)) / statistics.median(t) * 100

print(f"{'questions':>10} {'load/floor':>11} {'spread %':>17} {'draw/floor':>11} {'spread %':>17}"
      f" {'rss/file':>9} {'load ns/q':>10} {'draw ns/q':>10}")
print(f"{'':>10} {'':>11} {'load  floor':>17} {'':>11} {'draw  floor':>17}")
for n in (1000, 10000, 100000, 1000000):
    rss = statistics.median(r["rss_per_file_byte"] for r in runs[f"BM_Load/{n}"])
    print(f"{n:>10} {med('BM_Load', n) / med('BM_LoadFloor', n):>11.2f}"
          f" {spread('BM_Load', n):>8.0f} {spread('BM_LoadFloor', n):>8.0f}"
          f" {med('BM_Draw', n) / med('BM_DrawFloor', n):>11.2f}"
          f" {spread('BM_Draw', n):>8.0f} {spread('BM_DrawFloor', n):>8.0f}"
          f" {rss:>9.2f} {med('BM_Load', n) * 1e6 / n:>10.1f} {med('BM_Draw', n) * 1e6 / n:>10.1f}")
print(f"medians of {reps} repetitions; spread = (max - min) / median")
for kind, name in ((0, "empty topics"), (1, "empty questions"), (2, "empty answers")):
    r = runs.get(f"BM_LoadEmpty/{kind}/1000000")
    if r:
        print(f"bank memory / file size, 10^6 {name}: "
              f"{statistics.median(x['rss_per_file_byte'] for x in r):.2f}")
