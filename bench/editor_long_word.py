#!/usr/bin/env python3
"""The question editor opening texts of one long unbroken word, beside the bank tool reading
the same file, whole processes in one run.

Shapes: a bank whose one question is a word of N KiB (at N and 2N: a linear open takes about
twice as long for twice the word, a quadratic one four times), a bank of 1 MiB of text with
blanks (the ordinary case), one of a short text (the launch's own cost), and two of the
hostile imports of bench/hostile_imports.py: a Moodle XML question text of 1 MiB of "&" in
HTML (amp1m.xml) and a GIFT [html] question of 2 MiB of "&" (amp2m.gift). For each, the bank tool reads the file (`check` for a bank,
`import -o` for the others) and the editor is launched on it on Xvfb with openbox, as in
bench/editor.py, until its window shows the question and waits for input. An editor still
not ready after --timeout seconds is stopped and reported as such.

    python3 bench/editor_long_word.py [--tool build/release/bin/vemsa-bank]
                                      [--editor build/release/bin/vemsa-szerkeszto]
                                      [--kib 512] [--runs 3] [--timeout 120]
"""
import argparse, os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor import Desktop  # noqa: E402


def timed(cmd, env=None, timeout=None):
    """Wall time of a whole process in seconds, None when it ran past timeout."""
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, ""
    wall = time.monotonic() - start
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed:\n{p.stderr}")
    return wall, p.stdout


def text_bank(tool, d, name, question):
    src = os.path.join(d, name + ".txt")
    with open(src, "w", encoding="utf-8") as f:
        f.write(f"= Témakör\n? {question}\n+ jó\n- rossz\n")
    out = os.path.join(d, name + ".dat")
    timed([tool, "build", src, "-o", out])
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default="build/release/bin/vemsa-bank")
    ap.add_argument("--editor", default="build/release/bin/vemsa-szerkeszto")
    ap.add_argument("--kib", type=int, default=512)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=120)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as d:
        words = "alma körte szilva barack dió mogyoró gesztenye "
        shapes = [
            (f"word {args.kib} KiB", text_bank(args.tool, d, "w1", "a" * (args.kib << 10))),
            (f"word {2 * args.kib} KiB", text_bank(args.tool, d, "w2", "a" * (args.kib << 11))),
            ("1 MiB, blanks", text_bank(args.tool, d, "sp",
                                        (words * ((1 << 20) // len(words) + 1))[: 1 << 20])),
            ("short text", text_bank(args.tool, d, "short", words)),
        ]
        xml = os.path.join(d, "amp1m.xml")
        with open(xml, "w") as f:
            f.write('<quiz><question type="multichoice"><questiontext format="html"><text>'
                    "<![CDATA[" + "&" * (1 << 20) + "]]></text></questiontext>"
                    '<answer fraction="100"><text>a</text></answer>'
                    '<answer fraction="0"><text>b</text></answer></question></quiz>\n')
        gift = os.path.join(d, "amp2m.gift")
        with open(gift, "w") as f:
            f.write("[html]" + "&" * (2 << 20) + " {=a ~b}\n")
        shapes += [("amp1m.xml", xml), ("amp2m.gift", gift)]
        out = os.path.join(d, "out.dat")
        desk = Desktop(d)
        try:
            print(f"{'shape':>16} {'tool s':>8} {'editor s':>9} {'editor / tool':>14}")
            opened = []
            for name, path in shapes:
                tool_cmd = ([args.tool, "check", path] if path.endswith(".dat")
                            else [args.tool, "import", path, "-o", out])
                tools, eds = [], []
                for _ in range(args.runs):
                    tools.append(timed(tool_cmd)[0])
                    for sub in ("config", "data", "cache"):
                        shutil.rmtree(os.path.join(desk.dir, sub), ignore_errors=True)
                    wall, said = timed([args.editor, path],
                                       dict(desk.env, VEMSA_SZERKESZTO_INDULAS="1"),
                                       args.timeout)
                    if wall is not None and "kész" not in said:
                        sys.exit(f"{args.editor} ended without its window ready")
                    eds.append(wall)
                tool = statistics.median(tools)
                if None in eds:
                    print(f"{name:>16} {tool:>8.2f} {'>' + str(int(args.timeout)):>9} {'':>14}")
                    opened.append(None)
                    continue
                ed = statistics.median(eds)
                opened.append(ed)
                print(f"{name:>16} {tool:>8.2f} {ed:>9.2f} {ed / tool:>14.2f}")
            if None not in opened[:2]:
                print(f"word x2 / x1: {opened[1] / opened[0]:.2f}")
            print(f"medians of {args.runs} runs, whole processes, the editor's window on Xvfb "
                  "with openbox")
        finally:
            desk.close()


if __name__ == "__main__":
    main()
