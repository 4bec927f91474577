#!/usr/bin/env python3
"""Runs the bank benchmark once and prints each operation as a ratio of its floor."""
import json, subprocess, sys

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bank_bench"
out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=3",
                      "--benchmark_report_aggregates_only=true"],
                     check=True, capture_output=True, text=True).stdout
runs = {b["run_name"]: b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}
def t(name, n): return runs[f"{name}/{n}"]["real_time"]
print(f"{'questions':>10} {'load/floor':>11} {'draw/floor':>11} {'rss/file':>9} {'load ns/q':>10} {'draw ns/q':>10}")
for n in (1000, 10000, 100000, 1000000):
    print(f"{n:>10} {t('BM_Load', n) / t('BM_LoadFloor', n):>11.2f} {t('BM_Draw', n) / t('BM_DrawFloor', n):>11.2f}"
          f" {runs[f'BM_Load/{n}']['rss_per_file_byte']:>9.2f}"
          f" {t('BM_Load', n) * 1e6 / n:>10.1f} {t('BM_Draw', n) * 1e6 / n:>10.1f}")
