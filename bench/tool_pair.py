#!/usr/bin/env python3
"""Whole-process pair: the bank tool's `check` of a bank beside a plain program that reads the
same file and undoes the mask on every byte. Both run alternately, so that the machine's
drift falls on both alike; prints medians, spreads, peak memory and the ratio.

    python3 bench/tool_pair.py [BIN_DIR] [QUESTIONS] [RUNS]
"""
import os, random, statistics, subprocess, sys, tempfile, time

bindir = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin"
n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
tool, floor = os.path.join(bindir, "vemsa-bank"), os.path.join(bindir, "unmask_floor")

def text(rng, mean):
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(rng.randint(mean * 3 // 4, mean * 5 // 4))).strip() or "x"

work = tempfile.mkdtemp(prefix="vemsa_pair_")
src, dat = os.path.join(work, "bank.txt"), os.path.join(work, "bank.dat")
rng = random.Random(n)
# Ten topics, questions of about 100 bytes with four answers of about 40, as the benchmark.
pool_q = [text(rng, 100) for _ in range(997)]
pool_a = [text(rng, 40) for _ in range(1009)]
with open(src, "w") as f:
    for i in range(n):
        f.write(f"=#{i % 10 + 1}\n" if i >= 10 else f"= Témakör {i}\n")
        f.write(f"? {pool_q[i % 997]}\n+ {pool_a[i % 1009]}\n")
        for a in range(3):
            f.write(f"- {pool_a[(i * 3 + a) % 1009]}\n")
subprocess.run([tool, "build", src, "-o", dat], check=True)
size = os.path.getsize(dat)

def run(cmd):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"{cmd} failed")
    return time.perf_counter() - start, usage.ru_maxrss * 1024

t_check, t_floor, m_check, m_floor = [], [], [], []
for _ in range(runs):
    t, m = run([tool, "check", dat]); t_check.append(t); m_check.append(m)
    t, m = run([floor, dat]); t_floor.append(t); m_floor.append(m)

def show(name, t, m):
    med = statistics.median(t)
    print(f"{name:>14}: {med * 1000:8.1f} ms median, spread {(max(t) - min(t)) / med * 100:5.1f} %,"
          f" peak {statistics.median(m) / size:5.2f} x file")
print(f"{n} questions, file {size / 2**20:.1f} MiB, {runs} alternating runs each")
show("vemsa-bank check", t_check, m_check)
show("read + unmask", t_floor, m_floor)
print(f"check / floor: {statistics.median(t_check) / statistics.median(t_floor):.2f}")
for p in (src, dat):
    os.remove(p)
os.rmdir(work)
