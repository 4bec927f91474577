#!/usr/bin/env python3
"""Imports of hostile shapes beside an ordinary file of the same size, whole processes.

Each shape is generated at a size and at twice that size: an import that is linear in its
input takes about twice as long for twice the input, while a quadratic one takes four times.
Beside each, the floor: importing an ordinary GIFT file of about the same size in the same
run. Shapes:
  csv-wide    a CSV header of E empty cells before "Válasz 1" to "Válasz A", and rows as wide
  xml-amp     a Moodle XML question text (HTML, in CDATA) of N bytes of "&"
  gift-amp    a GIFT [html] question of N bytes of "&"
  gift-md-amp the same as [markdown]

Usage: bench/hostile_imports.py [TOOL] [SCALE] [R]
  (default build/release/bin/vemsa-bank 1 3: CSV 990 000 empty cells and 9 999 answers,
  3 rows; "&" 4 MiB in XML, 2 MiB in GIFT; median of R runs)
"""
import os, statistics, subprocess, sys, tempfile, time

tool = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/vemsa-bank"
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
reps = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def run(args):
    start = time.perf_counter()
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss * 1024


def median(args):
    runs = [run(args) for _ in range(reps)]
    return statistics.median(r[0] for r in runs), max(r[1] for r in runs)


def csv_wide(k):
    empty, answers = int(990000 * k), int(9999 * k)
    head = "Kérdés;Helyes" + ";" * empty + "".join(f";Válasz {a}" for a in range(1, answers + 1))
    rows = "".join(f"K{q};1 2;" + ";" * empty + "".join(f";v{a}" for a in range(1, answers + 1)) + "\n"
                   for q in range(3))
    return "csv", head + "\n" + rows


def xml_amp(k):
    amps = "&" * int((4 << 20) * k)
    return "xml", ('<quiz><question type="multichoice"><questiontext format="html"><text><![CDATA['
                   + amps + ']]></text></questiontext><answer fraction="100"><text>a</text></answer>'
                   '<answer fraction="0"><text>b</text></answer></question></quiz>\n')


def gift_amp(k, mark="[html]"):
    return "gift", mark + "&" * int((2 << 20) * k) + " {=a ~b}\n"


def floor(size):
    """An ordinary GIFT file of about `size` bytes."""
    q = "Melyik folyó folyik át Szegeden, és melyik városban ered? {=Tisza ~Duna ~Maros ~Rába}\n\n"
    return "gift", q * max(1, size // len(q.encode()))


def main():
    shapes = (("csv-wide", csv_wide), ("xml-amp", xml_amp), ("gift-amp", gift_amp),
              ("gift-md-amp", lambda k: gift_amp(k, "[markdown]")))
    print(f"{'shape':>12} {'MiB':>6} {'import s':>9} {'floor s':>8} {'/ floor':>8} {'peak MiB':>9}"
          f" {'x2 / x1':>8}")
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "out.dat")
        for name, make in shapes:
            times = []
            for k in (scale, 2 * scale):
                ext, text = make(k)
                path = os.path.join(d, f"{name}.{ext}")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                size = os.path.getsize(path)
                fext, ftext = floor(size)
                fpath = os.path.join(d, f"floor.{fext}")
                with open(fpath, "w", encoding="utf-8") as f:
                    f.write(ftext)
                t, rss = median([tool, "import", path, "-o", out])
                ft, _ = median([tool, "import", fpath, "-o", out])
                times.append(t)
                growth = f"{times[1] / times[0]:>8.2f}" if len(times) == 2 else ""
                print(f"{name + (' x2' if len(times) == 2 else ''):>12} {size / 2**20:>6.1f} {t:>9.2f}"
                      f" {ft:>8.2f} {t / ft:>8.2f} {rss / 2**20:>9.0f} {growth}")


main()
