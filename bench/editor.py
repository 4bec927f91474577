#!/usr/bin/env python3
"""The question editor on a generated bank, beside the bank tool, as whole processes.

Generates a text-form bank (default 10^6 questions in 1000 topics, questions of about 100
bytes with four answers of about 40, Hungarian letters among them), builds it with
`vemsa-bank build`, then times in one run: `vemsa-bank check` against the editor opening it,
a search over every text, and the editor saving it against `vemsa-bank build`. The saved
file must equal the built one byte for byte. Then the same edits in a bank of one large topic
(default 200 000 questions), where a keystroke must not recheck the whole topic.

    python3 bench/editor.py [--tool build/release/bin/vemsa-bank]
                            [--bench build/release/bin/editor_bench] [--questions N]
"""
import argparse, os, random, statistics, subprocess, sys, tempfile, time

WORDS = ("alma körte szilva barack dió mogyoró gesztenye tölgy bükk nyír fenyő hárs kőris "
         "folyó tó tenger hegy völgy síkság erdő mező város falu megye ország király "
         "királynő csata béke háború törvény szám összeg különbség szorzat hányados egyenlet "
         "elem vegyület sejt szövet szerv növény állat fény hang hő erő munka energia "
         "vers regény dráma író költő festő szobrász zeneszerző Árpád Mátyás Széchenyi "
         "Petőfi Kossuth Dózsa Zrínyi Rákóczi Bethlen évszázad évtized időszámítás").split()


def text(rng, mean):
    n = rng.randint(mean * 3 // 4, mean * 5 // 4)
    out, size = [], 0
    while size < n:
        w = rng.choice(WORDS)
        out.append(w)
        size += len(w) + 1
    return " ".join(out).capitalize()


def generate(path, questions, topics, right=True):
    rng = random.Random(20261215)
    per = questions // topics
    with open(path, "w", encoding="utf-8") as f:
        for t in range(topics):
            f.write(f"= Témakör {t + 1}\n")
            lines = []
            for q in range(per + (1 if t < questions % topics else 0)):
                lines.append(f"? {text(rng, 100)}?")
                good = rng.randrange(4)
                for a in range(4):
                    ok = right and (a == good or rng.random() < 0.15)
                    lines.append(("+ " if ok else "- ") + text(rng, 40))
            f.write("\n".join(lines) + "\n")


def run(cmd):
    """Whole-process wall time in seconds, peak resident memory in MiB, and the output."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    out = p.stdout.read()
    err = p.stderr.read()
    p.stdout.close()
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(cmd)} failed:\n{err}")
    return wall, usage.ru_maxrss / 1024, out


def fields(out):
    return {k: float(v) for k, v in (line.split() for line in out.splitlines() if line.strip())}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default="build/release/bin/vemsa-bank")
    ap.add_argument("--bench", default="build/release/bin/editor_bench")
    ap.add_argument("--questions", type=int, default=1_000_000)
    ap.add_argument("--topics", type=int, default=1000)
    ap.add_argument("--big-topic", type=int, default=200_000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        src, bank, saved = (os.path.join(tmp, n) for n in ("bank.txt", "Vemsa.dat", "saved.dat"))
        generate(src, args.questions, args.topics)
        builds, checks, opens, saves, searches, edits = [], [], [], [], [], []
        for _ in range(args.runs):
            builds.append(run([args.tool, "build", src, "-o", bank]))
            checks.append(run([args.tool, "check", bank]))
            opens.append(run([args.bench, "open", bank]))
            searches.append(run([args.bench, "search", bank, "Petőfi"]))
            saves.append(run([args.bench, "save", bank, saved]))
            edits.append(run([args.bench, "edit", bank]))
            if open(saved, "rb").read() != open(bank, "rb").read():
                sys.exit("the saved bank differs from the built one")
        size = os.path.getsize(bank) / 2**20
        big_src, big = os.path.join(tmp, "big.txt"), os.path.join(tmp, "big.dat")
        generate(big_src, args.big_topic, 1)
        run([args.tool, "build", big_src, "-o", big])
        big_edits = [run([args.bench, "edit", big]) for _ in range(args.runs)]
        # The same topic with no answer ticked anywhere: a check for every question.
        generate(big_src, args.big_topic, 1, right=False)
        run([args.tool, "build", big_src, "-o", big])
        warned_edits = [run([args.bench, "edit", big]) for _ in range(args.runs)]

    med = lambda runs, i=0: statistics.median(r[i] for r in runs)
    inner = lambda runs, key: statistics.median(fields(r[2])[key] for r in runs)
    print(f"bank: {args.questions} questions in {args.topics} topics, {size:.0f} MiB; "
          f"medians of {args.runs} runs, whole processes")
    print(f"  vemsa-bank check   {med(checks):6.2f} s  {med(checks, 1):6.0f} MiB peak")
    print(f"  editor open        {med(opens):6.2f} s  {med(opens, 1):6.0f} MiB peak"
          f"   (in the window: {inner(opens, 'open_ms') / 1000:.2f} s, processor {inner(opens, 'open_cpu_ms') / 1000:.2f} s)"
          f"   open / check = {med(opens) / med(checks):.2f}")
    print(f"  search 'Petőfi'    {inner(searches, 'search_ms') / 1000:6.3f} s over every text "
          f"(processor {inner(searches, 'search_cpu_ms') / 1000:.3f} s), {int(inner(searches, 'hits'))} hits;"
          f" in the window, listed: {inner(searches, 'search_window_ms') / 1000:.3f} s")
    print(f"  in the window: switching topics {inner(edits, 'switch_ms'):.1f} ms, a keystroke in a question"
          f" {inner(edits, 'keystroke_ms'):.1f} ms (in the topic's first {inner(edits, 'keystroke_first_ms'):.1f} ms),"
          f" a new question {inner(edits, 'new_question_ms'):.0f} ms,"
          f" its undo {inner(edits, 'undo_ms'):.0f} ms")
    print(f"  in one topic of {args.big_topic} questions: a keystroke in a question"
          f" {inner(big_edits, 'keystroke_ms'):.1f} ms (in the topic's first {inner(big_edits, 'keystroke_first_ms'):.1f} ms),"
          f" a new question {inner(big_edits, 'new_question_ms'):.0f} ms,"
          f" its undo {inner(big_edits, 'undo_ms'):.0f} ms")
    print(f"  the same with a check for each question: a keystroke"
          f" {inner(warned_edits, 'keystroke_ms'):.1f} ms (in the topic's first {inner(warned_edits, 'keystroke_first_ms'):.1f} ms),"
          f" a new question {inner(warned_edits, 'new_question_ms'):.0f} ms")
    print(f"  vemsa-bank build   {med(builds):6.2f} s  {med(builds, 1):6.0f} MiB peak")
    print(f"  editor save        {inner(saves, 'save_ms') / 1000:6.2f} s (the save alone, processor "
          f"{inner(saves, 'save_cpu_ms') / 1000:.2f} s)   save / build = {inner(saves, 'save_ms') / 1000 / med(builds):.2f}")


if __name__ == "__main__":
    main()
