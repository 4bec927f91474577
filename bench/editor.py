#!/usr/bin/env python3
"""The question editor on a generated bank, beside the bank tool, as whole processes.

Generates a text-form bank (default 10^6 questions in 1000 topics, questions of about 100
bytes with four answers of about 40, Hungarian letters among them), builds it with
`vemsa-bank build`, then times in one run: `vemsa-bank check` against the real editor,
`vemsa-szerkeszto BANK`, launched on a desktop of its own (Xvfb and openbox) until its window
is on screen with the bank in it and it waits for input (VEMSA_SZERKESZTO_INDULAS makes it
say so and end there); the same for a bank of 10^7 empty questions in one topic, the file of
the smallest records; a search over every text, and the editor saving it against
`vemsa-bank build`. The saved file must equal the built one byte for byte. Then the same
edits in a bank of one large topic (default 200 000 questions), where a keystroke must not
recheck the whole topic. Peak memory is what /usr/bin/time reports.

    python3 bench/editor.py [--tool build/release/bin/vemsa-bank]
                            [--editor build/release/bin/vemsa-szerkeszto]
                            [--bench build/release/bin/editor_bench] [--questions N]
"""
import argparse, os, random, shutil, statistics, struct, subprocess, sys, tempfile, time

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


def generate_empty(path, questions):
    """A bank file of `questions` empty questions without answers in one topic "A"."""
    with open(path, "wb") as f:
        # One topic: its name masked (byte 1 XOR 1), its declared count; then the questions.
        f.write(struct.pack("<ii", 1, 1) + bytes([ord("A") ^ 1]) + struct.pack("<ii", questions, questions))
        chunk = struct.pack("<iii", 0, 0, 0) * 100_000
        for _ in range(questions // 100_000):
            f.write(chunk)
        f.write(struct.pack("<iii", 0, 0, 0) * (questions % 100_000))


def run(cmd, env=None):
    """Whole-process wall time in seconds, peak resident memory in MiB (by /usr/bin/time),
    and the output."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd, env=env,
                           capture_output=True, text=True)
        wall = time.monotonic() - start
        if p.returncode != 0:
            sys.exit(f"{' '.join(cmd)} failed:\n{p.stderr}")
        kib = int(peak.read().split()[-1])
    return wall, kib / 1024, p.stdout


class Desktop:
    """Xvfb with openbox on a free display, as a user's desktop has a window manager."""

    def __init__(self, tmp):
        self.dir = os.path.join(tmp, "desktop")
        os.makedirs(self.dir)
        r, w = os.pipe()
        # Xvfb writes the display it took once it is ready; -noreset keeps it up between runs.
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                                     stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()
        rc = os.path.join(self.dir, "rc.xml")
        with open(rc, "w") as f:
            f.write('<?xml version="1.0"?><openbox_config xmlns="http://openbox.org/3.4/rc">'
                    "<focus><focusNew>yes</focusNew></focus><desktops><number>1</number></desktops>"
                    "</openbox_config>")
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                        HOME=self.dir, XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                        XDG_DATA_HOME=os.path.join(self.dir, "data"),
                        XDG_CACHE_HOME=os.path.join(self.dir, "cache"))
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            p = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               capture_output=True, text=True)
            if "window id" in p.stdout:
                return
            time.sleep(0.1)
        self.close()
        sys.exit("openbox did not start")

    def launch(self, editor, bank):
        """The editor from its start until its window, with the bank in it, waits for input."""
        # A fresh home each time: no recent files and no unsaved work to offer.
        for d in ("config", "data", "cache"):
            shutil.rmtree(os.path.join(self.dir, d), ignore_errors=True)
        wall, peak, out = run([editor, bank], dict(self.env, VEMSA_SZERKESZTO_INDULAS="1"))
        if "kész" not in out:
            sys.exit(f"{editor} ended without its window ready:\n{out}")
        return wall, peak, out

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()


def fields(out):
    return {k: float(v) for k, v in (line.split() for line in out.splitlines() if line.strip())}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default="build/release/bin/vemsa-bank")
    ap.add_argument("--editor", default="build/release/bin/vemsa-szerkeszto")
    ap.add_argument("--bench", default="build/release/bin/editor_bench")
    ap.add_argument("--questions", type=int, default=1_000_000)
    ap.add_argument("--topics", type=int, default=1000)
    ap.add_argument("--empty", type=int, default=10_000_000)
    ap.add_argument("--big-topic", type=int, default=200_000)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--launch-only", action="store_true", help="only check and the editor's launch")
    args = ap.parse_args()
    load = [os.getloadavg()]
    with tempfile.TemporaryDirectory() as tmp:
        src, bank, saved = (os.path.join(tmp, n) for n in ("bank.txt", "Vemsa.dat", "saved.dat"))
        empty = os.path.join(tmp, "empty.dat")
        generate(src, args.questions, args.topics)
        generate_empty(empty, args.empty)
        builds, checks, opens, saves, searches, edits = [], [], [], [], [], []
        empty_checks, empty_opens = [], []
        desktop = Desktop(tmp)
        try:
            for _ in range(args.runs):
                builds.append(run([args.tool, "build", src, "-o", bank]))
                # Each launch just after the check of the same file, so both see the same load.
                checks.append(run([args.tool, "check", bank]))
                opens.append(desktop.launch(args.editor, bank))
                empty_checks.append(run([args.tool, "check", empty]))
                empty_opens.append(desktop.launch(args.editor, empty))
                if args.launch_only:
                    continue
                searches.append(run([args.bench, "search", bank, "Petőfi"]))
                saves.append(run([args.bench, "save", bank, saved]))
                edits.append(run([args.bench, "edit", bank]))
                if open(saved, "rb").read() != open(bank, "rb").read():
                    sys.exit("the saved bank differs from the built one")
        finally:
            desktop.close()
        load.append(os.getloadavg())
        size = os.path.getsize(bank) / 2**20
        empty_size = os.path.getsize(empty) / 2**20
        if not args.launch_only:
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
    print(f"load average {load[0][0]:.1f} at the start, {load[1][0]:.1f} after the launches; "
          f"medians of {args.runs} runs, whole processes, the editor's window on Xvfb with openbox")
    print(f"bank: {args.questions} questions in {args.topics} topics, {size:.0f} MiB")
    print(f"  vemsa-bank check   {med(checks):6.2f} s  {med(checks, 1):6.0f} MiB peak")
    print(f"  editor launch      {med(opens):6.2f} s  {med(opens, 1):6.0f} MiB peak"
          f"   launch / check = {med(opens) / med(checks):.2f}, peak / file = {med(opens, 1) / size:.2f}")
    print(f"bank: {args.empty} empty questions in one topic, {empty_size:.0f} MiB")
    print(f"  vemsa-bank check   {med(empty_checks):6.2f} s  {med(empty_checks, 1):6.0f} MiB peak")
    print(f"  editor launch      {med(empty_opens):6.2f} s  {med(empty_opens, 1):6.0f} MiB peak"
          f"   launch / check = {med(empty_opens) / med(empty_checks):.2f}, peak / file = {med(empty_opens, 1) / empty_size:.2f}")
    if args.launch_only:
        return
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
