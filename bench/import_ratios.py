#!/usr/bin/env python3
"""Importing GIFT, Moodle XML and CSV beside building the same questions from the text form.

Generates a bank of N questions (10 topics, questions of about 100 bytes with four answers of
about 40 bytes, Hungarian letters throughout) in the text form, builds it, exports it to each
format with the tool itself, then times whole runs of `vemsa-bank import FILE -o OUT` against
`vemsa-bank build TEXT -o OUT` in the same session: median of R runs each, wall time and peak
resident memory of the process. Prints each import as a ratio of the build, and its peak memory
as a multiple of its input file. The Moodle XML and GIFT files again with every text marked as
HTML (and Markdown), so that each goes through the HTML parser. Last, the same text form cut into 1000 files of a topic each
part, imported in one run, and the Moodle XML file on one line: the merge of many files and the
places of a long line must stay linear.

Usage: bench/import_ratios.py [TOOL] [N] [R]   (default build/release/bin/vemsa-bank 100000 3)
"""
import os, random, statistics, subprocess, sys, tempfile, time

tool = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/vemsa-bank"
n = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
reps = int(sys.argv[3]) if len(sys.argv) > 3 else 3

WORDS = ("alma körte szilva barack víz föld tűz levegő folyó hegy város király évszám "
         "tétel egyenlet függvény sejt fehérje atom molekula erő energia hő fény hang "
         "árvíztűrő tükörfúrógép őszi ünnep öröm ügy").split()


def text(rng, size):
    out = []
    while sum(len(w) + 1 for w in out) < size:
        out.append(rng.choice(WORDS))
    return " ".join(out)


def run(args):
    """Wall seconds and peak RSS in bytes of one whole process."""
    start = time.perf_counter()
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode()
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(args)} failed:\n{err}")
    return wall, usage.ru_maxrss * 1024


def median_run(args):
    runs = [run(args) for _ in range(reps)]
    return statistics.median(r[0] for r in runs), max(r[1] for r in runs)


def main():
    rng = random.Random(1)
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "bank.txt")
        blocks = []  # (topic line, question) in bank order
        with open(src, "w", encoding="utf-8") as f:
            for t in range(10):
                f.write(f"= Témakör {t + 1}\n")
                for _ in range(n // 10):
                    q = f"? {text(rng, 100)}?\n"
                    for a in range(4):
                        q += f"{'+' if a == 0 or rng.random() < 0.2 else '-'} {text(rng, 40)}\n"
                    f.write(q)
                    blocks.append((f"= Témakör {t + 1}\n", q))
        parts = []
        per = max(1, len(blocks) // 1000)
        for i in range(0, len(blocks), per):
            parts.append(os.path.join(d, f"part{len(parts):04}.txt"))
            with open(parts[-1], "w", encoding="utf-8") as f:
                topic = None
                for line, q in blocks[i:i + per]:
                    if line != topic:
                        f.write(line)
                        topic = line
                    f.write(q)
        del blocks  # a forked child's peak memory starts from this process's own
        dat = os.path.join(d, "bank.dat")
        run([tool, "build", src, "-o", dat])
        files = {}
        for fmt, ext in (("gift", "gift"), ("moodle-xml", "xml"), ("csv", "csv")):
            files[fmt] = os.path.join(d, "bank." + ext)
            run([tool, "export", "--format", fmt, dat, "-o", files[fmt]])
        # The same texts read as HTML (as the platform writes them, in paragraphs) and as
        # Markdown: every one through the HTML parser.
        for fmt, mark in (("xml, html", b'format="html"'), ("xml, md", b'format="markdown"')):
            files[fmt] = os.path.join(d, fmt.replace(", ", "_") + ".xml")
            with open(files["moodle-xml"], "rb") as a, open(files[fmt], "wb") as b:
                for line in a:
                    if b'format="plain_text"><text>' in line and fmt == "xml, html":
                        line = line.replace(b"<text>", b"<text><![CDATA[<p>", 1).replace(
                            b"</text>", b"</p>]]></text>", 1)
                    b.write(line.replace(b'format="plain_text"', mark))
        files["gift, html"] = os.path.join(d, "html.gift")
        with open(files["gift"], "rb") as a, open(files["gift, html"], "wb") as b:
            for line in a:
                if line.strip() and not line.startswith((b"\t", b"$", b"//", b"}")):
                    line = b"[html]" + line
                b.write(line)
        files["xml, 1 line"] = os.path.join(d, "line.xml")
        with open(files["moodle-xml"], "rb") as a, open(files["xml, 1 line"], "wb") as b:
            for line in a:
                b.write(line.replace(b">\n", b">"))
        out = os.path.join(d, "out.dat")
        build_time, build_rss = median_run([tool, "build", src, "-o", out])
        size = os.path.getsize(src)
        print(f"{n} questions; text form {size / 2**20:.1f} MiB: build {build_time:.2f} s, "
              f"peak {build_rss / 2**20:.0f} MiB ({build_rss / size:.1f}x input)")
        print(f"{'format':>11} {'MiB':>6} {'import s':>9} {'/ build':>8} {'peak MiB':>9} {'/ input':>8}")
        for fmt, path in files.items():
            t, rss = median_run([tool, "import", path, "-o", out])
            with open(out, "rb") as a, open(dat, "rb") as b:
                same = a.read() == b.read()
            size = os.path.getsize(path)
            print(f"{fmt:>11} {size / 2**20:>6.1f} {t:>9.2f} {t / build_time:>8.2f} "
                  f"{rss / 2**20:>9.0f} {rss / size:>8.1f}" + ("" if same else "  (bank differs!)"))
        t, rss = median_run([tool, "import", "--format", "vemsa", *parts, "-o", out])
        with open(out, "rb") as a, open(dat, "rb") as b:
            same = a.read() == b.read()
        size = sum(os.path.getsize(p) for p in parts)
        print(f"{len(parts):>5} files {size / 2**20:>6.1f} {t:>9.2f} {t / build_time:>8.2f} "
              f"{rss / 2**20:>9.0f} {rss / size:>8.1f}" + ("" if same else "  (bank differs!)"))


main()
