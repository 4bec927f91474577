#!/usr/bin/env python3
"""Peak memory of the editable model's users on banks of extreme shapes: whole processes of
`vemsa-bank dump` and of `import` of the text form, peak resident memory (as /usr/bin/time -v
reports it) per byte of the bank file, wall and processor time; the ordinary bank of 10^6
questions for the speed.

    python3 bench/model_shapes.py [TOOL] [RUNS] [SHAPE...]

Shapes: empty (10^7 empty questions), answers (one question of 10^6 answers), long (50
questions of 1 MB texts), topics (10^6 topics of one question each), ordinary (10^6 questions
in 10 topics, about 100 bytes with four answers of about 40). Several runs give medians.
"""
import os, random, statistics, subprocess, sys, tempfile, time

tool = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/vemsa-bank"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
chosen = sys.argv[3:] or ["empty", "answers", "long", "topics", "ordinary"]


def empty(f):
    f.write("= t\n" + "? \\e\n" * 10**7)


def answers(f):
    f.write("= t\n? q\n+ a\n" + "- a\n" * (10**6 - 1))


def long(f):
    f.write("= t\n")
    for i in range(50):
        f.write("? " + chr(97 + i % 26) * 10**6 + "\n+ " + "b" * 10**6 + "\n")


def topics(f):
    for i in range(10**6):
        f.write(f"= t{i:06d}\n? q\n")


def ordinary(f):
    rng = random.Random(1)
    text = lambda mean: "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(mean)).strip() or "x"
    pool_q = [text(100) for _ in range(997)]
    pool_a = [text(40) for _ in range(1009)]
    for i in range(10**6):
        f.write(f"=#{i % 10 + 1}\n" if i >= 10 else f"= Témakör {i}\n")
        f.write(f"? {pool_q[i % 997]}\n+ {pool_a[i % 1009]}\n")
        for a in range(3):
            f.write(f"- {pool_a[(i * 3 + a) % 1009]}\n")


def run(cmd, out):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.DEVNULL)  # the shapes draw warnings by the million
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"{cmd} failed")
    # ru_maxrss is what /usr/bin/time -v prints; processor time is steadier on a busy machine.
    return time.perf_counter() - start, usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime


work = tempfile.mkdtemp(prefix="vemsa_shapes_")
print(f"load average {os.getloadavg()[0]:.1f}; {runs} run(s) each, medians")
for name in chosen:
    src, dat, out = (os.path.join(work, name + x) for x in (".txt", ".dat", ".out"))
    with open(src, "w") as f:
        globals()[name](f)
    subprocess.run([tool, "build", src, "-o", dat], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    size = os.path.getsize(dat)
    res = {"dump": [], "import": []}
    for _ in range(runs):
        with open(out, "w") as o:
            res["dump"].append(run([tool, "dump", dat], o))
        res["import"].append(run([tool, "import", "--format", "vemsa", src, "-o", out], subprocess.DEVNULL))
    line = f"{name:>9}: file {size / 2**20:6.1f} MiB"
    for what, r in res.items():
        t, m, c = (statistics.median(x[k] for x in r) for k in range(3))
        line += f"  {what} {m / size:5.2f}x {t:6.2f} s ({c:.2f} s processor)"
    print(line, flush=True)
    for p in (src, dat, out):
        os.remove(p)
os.rmdir(work)
