#!/usr/bin/python3
"""Drives the real vemsa program through the accessibility tree, as a candidate would.

Run it inside an X display and a D-Bus session (see run.sh beside it). It starts the program,
takes a test from start to evaluation, reads the result back, starts a second test and
leaves; with --damaged it checks the error box of a damaged bank instead. It ends the
program whatever happens, and on a failure saves a screenshot and says which step failed.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STEP = "starting"
PICTURES = None
# Device pixels per coordinate the accessibility tree reports: under QT_SCALE_FACTOR the
# program reports its logical coordinates, while the mouse and the screen work in pixels.
SCALE = float(os.environ.get("QT_SCALE_FACTOR", "1") or 1)


class Failure(Exception):
    pass


def step(name):
    global STEP
    STEP = name
    print(f"e2e: {name}", flush=True)


def check(cond, what):
    if not cond:
        raise Failure(what)


def walk(acc, depth=0):
    if acc is None or depth > 40:
        return
    yield acc
    try:
        children = list(acc)
    except Exception:
        return
    for c in children:
        yield from walk(c, depth + 1)


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


EVENTS = []


def on_event(event):
    try:
        name = event.source.name
        role = event.source.getRoleName()
    except Exception:
        name = role = None
    EVENTS.append((event.type, role, name, event.detail1, event.any_data))


def pump():
    """Delivers the accessibility events that have arrived, as a screen reader gets them."""
    ctx = GLib.MainContext.default()
    while ctx.pending():
        ctx.iteration(False)


def heard(kind, pred, what, timeout=10.0):
    """Waits for an event of the given type that satisfies pred; returns it."""
    def found():
        pump()
        return next((e for e in EVENTS if e[0].startswith(kind) and pred(e)), None)
    return wait_for(found, what, timeout)


def said(pred, what, timeout=10.0):
    """Waits for the window's own voice: a notification shown with words that satisfy pred."""
    return heard("object:state-changed:showing",
                 lambda e: e[1] == "notification" and e[3] == 1 and pred(str(e[2])), what, timeout)


def wait_for(fn, what, timeout=15.0):
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        pump()
        try:
            found = fn()
            if found:
                return found
        except Failure:
            raise
        except Exception as e:  # the tree changes under us while windows open and close
            last = e
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}" + (f" ({last})" if last else ""))


def find(root, role, name=None, pred=None, visible=True):
    for a in walk(root):
        try:
            if a.getRoleName() != role:
                continue
            if name is not None and a.name != name:
                continue
            if pred is not None and not pred(a):
                continue
            if visible and not showing(a):
                continue
            return a
        except Exception:
            continue
    return None


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "Toggle"):
            action.doAction(i)
            return
    raise Failure(f"no press action on {acc.name!r}")


def extents(acc):
    """The element's place on the screen in device pixels: x, y, width, height."""
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return tuple(int(round(v * SCALE)) for v in (x, y, w, h))


def click(acc):
    """A real mouse click at the left of the element, where a check box sits."""
    x, y, w, h = extents(acc)
    pyatspi.Registry.generateMouseEvent(x + int(10 * SCALE), y + h // 2, "b1c")


def click_center(acc):
    """A real mouse click. Buttons that open a modal window must be clicked, not pressed
    through the accessibility action: the action's reply waits for the modal loop to end."""
    x, y, w, h = extents(acc)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b1c")


def picture(name, window):
    """With --pictures, saves a screenshot of the window for the documentation."""
    if not PICTURES:
        return
    time.sleep(0.5)  # let the last paint land
    x, y, w, h = extents(window)
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                    os.path.join(PICTURES, name)], check=True)


def screen_size():
    out = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, check=True).stdout
    w = int(re.search(r"Width: (\d+)", out).group(1))
    h = int(re.search(r"Height: (\d+)", out).group(1))
    return w, h


def frame_of(title):
    """The outer place of a top-level window, its window manager's frame included."""
    wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                         capture_output=True, text=True).stdout.split()
    check(wid, f"no window titled {title!r}")
    out = subprocess.run(["xwininfo", "-id", wid[-1]], capture_output=True, text=True,
                         check=True).stdout
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1))
    w = int(re.search(r"Width: (\d+)", out).group(1))
    h = int(re.search(r"Height: (\d+)", out).group(1))
    # The frame's sizes, as the window manager publishes them: left, right, top, bottom.
    ext = subprocess.run(["xprop", "-id", wid[-1], "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True).stdout
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", ext)
    left, right, top, bottom = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def key(*keys):
    """Real key presses, one after another, to whichever window has the focus."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def round_half_even(num, den):
    q, r = divmod(num, den)
    if 2 * r > den or (2 * r == den and q % 2 == 1):
        q += 1
    return q


class Candidate:
    def __init__(self, app):
        self.app = app

    def window(self, name):
        return wait_for(lambda: next((w for w in self.app if w is not None and w.name == name and showing(w)), None),
                        f"the window {name!r}")

    def button(self, root, name):
        return wait_for(lambda: find(root, "push button", name), f"the button {name!r}")

    def answer_box(self, text, answer):
        def box():
            for w in self.app:
                if w is not None and showing(w) and find(w, "label", pred=lambda a: text in a.name):
                    return w
            return None
        w = wait_for(box, f"the box {text!r}")
        press(self.button(w, answer))
        wait_for(lambda: not box(), f"the box {text!r} to close")

    def labels(self, root, pattern):
        return [a.name for a in walk(root) if a.getRoleName() == "label" and re.fullmatch(pattern, a.name)]


def take_test(c, setup, fixture, time_out=False):
    step("the setup window stands in the middle of the screen, its frame included")
    sw, sh = screen_size()
    tol = 0 if SCALE == 1 else int(SCALE)  # scaled, the frame's size is rounded to logical pixels
    def centred():
        fx, fy, fw, fh = frame_of("Vemsa")
        return abs(fx - (sw - fw) // 2) <= tol and abs(fy - (sh - fh) // 2) <= tol
    try:
        wait_for(centred, "the setup window centred", 3)
    except Failure:
        raise Failure(f"the setup window's frame {frame_of('Vemsa')} is not centred on {sw}x{sh}")

    step("the topics are listed and all selected")
    topics = wait_for(lambda: find(setup, "list", "Témakörök"), "the topic list")
    items = [i for i in topics]
    check(len(items) >= 1, "no topics listed")
    check(all(states(i).contains(pyatspi.STATE_SELECTED) for i in items), "not every topic is selected at start")
    if fixture:
        check([i.name for i in items] == ["Alfa", "Béta"], f"topics read {[i.name for i in items]}")

    picture("setup.png", setup)

    step("Egyik sem clears the selection")
    press(c.button(setup, "Egyik sem"))
    wait_for(lambda: not any(states(i).contains(pyatspi.STATE_SELECTED) for i in topics), "no topic selected")
    check(sorted(c.labels(setup, r"\d+ kérdés")) == ["0 kérdés", "0 kérdés"], "captions do not show 0")
    check(not states(find(setup, "push button", "Start")).contains(pyatspi.STATE_ENABLED), "Start still enabled")

    step("one topic chosen, the captions follow")
    press(list(topics)[0])
    count = wait_for(lambda: find(setup, "text", "Kérdések száma"), "the question count field")
    n30 = wait_for(lambda: int(count.queryText().getText(0, -1).replace("_", " ").strip() or 0), "a count")
    captions = sorted(c.labels(setup, r"\d+ kérdés"), key=lambda s: int(s.split()[0]))
    check(captions == [f"{min(n30, 20)} kérdés", f"{n30} kérdés"], f"captions read {captions} for {n30}")
    if fixture:
        check(n30 == 4, f"the first topic offers {n30} questions, not 4")
    kezdo = find(setup, "page tab", "Kezdő", visible=False)
    check(kezdo.description == f"45 perc, {min(n30, 20)} kérdés",
          f"the Kezdő tab tells a screen reader {kezdo.description!r}")

    step("custom level: 3 questions, 2 minutes")
    press(find(setup, "page tab", "Szintbeállítás"))
    limit = wait_for(lambda: find(setup, "check box", "Van időkorlát?"), "the time limit box")
    if not states(limit).contains(pyatspi.STATE_CHECKED):
        press(limit)
    minutes = wait_for(lambda: find(setup, "text", "Időkorlát percben"), "the minutes field")
    minutes.queryEditableText().setTextContents("2")
    count.queryEditableText().setTextContents("3")
    wait_for(lambda: count.queryText().getText(0, -1) == "__3", "the count field to read 3")
    count.queryComponent().grabFocus()
    wait_for(lambda: states(count).contains(pyatspi.STATE_FOCUSED), "the focus on the count field")

    step("Start opens the question window")
    click_center(c.button(setup, "Start"))
    quiz = c.window("Kérdés")
    wait_for(lambda: c.labels(quiz, r"(?s)1\. kérdés: .*"), "the counter at 1")
    check(c.labels(quiz, r"A hátralévő idő: 2 perc"), "the remaining time does not read 2 minutes")

    step("the whole window and every tool button lie on the screen")
    tools = ["Újrakezdés", "Előző kérdés", "Következő kérdés", "Kiértékelés"]
    sw, sh = screen_size()
    for name in tools:
        x, y, w, h = extents(c.button(quiz, name))
        check(x >= 0 and y >= 0 and x + w <= sw and y + h <= sh,
              f"{name!r} at {x},{y} {w}x{h} is not wholly on the {sw}x{sh} screen")
    fx, fy, fw, fh = frame_of("Kérdés")
    check(fx >= 0 and fy >= 0 and fx + fw <= sw and fy + fh <= sh,
          f"the question window's frame {fx},{fy} {fw}x{fh} leaves the {sw}x{sh} screen")

    step("minimised by the window manager, the test comes back")
    wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kérdés$"],
                         capture_output=True, text=True).stdout.split()[-1]
    subprocess.run(["xdotool", "windowminimize", wid], check=True)
    wait_for(lambda: "Normal" in subprocess.run(["xprop", "-id", wid, "WM_STATE"], capture_output=True,
                                                text=True).stdout and showing(quiz),
             "the question window back on the screen")

    step("the correct answers are not in the tree before the evaluation")
    answers = wait_for(lambda: find(quiz, "list", "Válaszok"), "the answer list")
    leak = [i for i in walk(quiz) if i.getRoleName() in ("list item", "table cell", "check box")
            and i.parent is not None and i.parent.name == "Helyes válaszok"
            and (states(i).contains(pyatspi.STATE_CHECKED) or i.name)]
    check(not leak, f"correct answers exposed before the evaluation: {[i.name for i in leak]}")

    step("the focus starts on the first answer; Space ticks it and says so")
    first = wait_for(lambda: list(answers)[0], "the first answer")
    wait_for(lambda: states(first).contains(pyatspi.STATE_FOCUSED), "the focus on the first answer")
    EVENTS.clear()
    key("space")
    # A tick presents the answer afresh to a screen reader: its object is made anew.
    wait_for(lambda: states(list(answers)[0]).contains(pyatspi.STATE_CHECKED),
             "Space to tick the first answer")
    heard("object:state-changed:checked", lambda e: e[3] == 1, "the tick's checked-state event")
    key("space")
    wait_for(lambda: not states(list(answers)[0]).contains(pyatspi.STATE_CHECKED), "Space to untick it")

    step("a new question is announced with its number and text")
    EVENTS.clear()
    click_center(c.button(quiz, "Következő kérdés"))
    said(lambda t: t.startswith("2. kérdés: "), "the announcement of question 2")
    click_center(c.button(quiz, "Előző kérdés"))
    wait_for(lambda: c.labels(quiz, r"(?s)1\. kérdés: .*"), "question 1 again")
    click_center(c.button(quiz, "Újrakezdés"))
    c.answer_box("Valóban új tesztet kezd vagy kilép?", "Nem")
    check(showing(quiz), "Újrakezdés answered No closed the window")

    step("ticks on answers, moving between questions")
    for q in range(3):
        wait_for(lambda: c.labels(quiz, rf"(?s){q + 1}\. kérdés: .*"), f"question {q + 1}")
        items = wait_for(lambda: [i for i in answers] or None, "answers")
        target = items[0] if q < 2 else items[-1]  # the first answer twice, then the last
        click(target)
        wait_for(lambda: states(list(answers)[0 if q < 2 else -1]).contains(pyatspi.STATE_CHECKED),
                 f"the tick on question {q + 1}")
        if q == 0:
            picture("question.png", quiz)
        if q < 2:
            press(c.button(quiz, "Következő kérdés"))
    press(c.button(quiz, "Előző kérdés"))
    wait_for(lambda: c.labels(quiz, r"(?s)2\. kérdés: .*"), "question 2 again")
    check(states(list(answers)[0]).contains(pyatspi.STATE_CHECKED), "the tick of question 2 was not kept")

    step("Kiértékelés answered Yes")
    click_center(c.button(quiz, "Kiértékelés"))
    c.answer_box("Valóban készen van?", "Igen")
    chart = wait_for(lambda: next((a for a in walk(quiz) if a.name.startswith("%")), None), "the chart")
    check(states(chart).contains(pyatspi.STATE_FOCUSABLE), "the chart cannot be reached by Tab")
    said(lambda t: t.startswith("Kiértékelve. Az eredmény: "), "the announcement of the evaluation")

    step("the result read back and checked against the ticks")
    press(c.button(quiz, "Következő kérdés"))  # back to the last question
    right = 0
    correct_list = wait_for(lambda: find(quiz, "list", "Helyes válaszok"), "the correct answers")
    for q in (2, 1, 0):
        wait_for(lambda: c.labels(quiz, rf"(?s){q + 1}\. kérdés: .*"), f"question {q + 1}")
        ticks = [states(i).contains(pyatspi.STATE_CHECKED) for i in answers]
        correct = [states(i).contains(pyatspi.STATE_CHECKED) for i in correct_list]
        right += ticks == correct
        names = [i.name for i in answers]
        check(all(n.endswith(("(helyes válasz)", "(nem helyes válasz)")) for n in names),
              f"the evaluated answers do not say whether they are right: {names}")
        check(all(i.name for i in correct_list), "a correct-answer item has no name")
        check(all(states(i).contains(pyatspi.STATE_ENABLED) for i in answers),
              "the evaluated answers are disabled, so they cannot be read")
        if q > 0:
            press(c.button(quiz, "Előző kérdés"))
    percent = round_half_even(100 * right, 3)
    title = chart.name
    check(f"Az eredmény: {percent}%, " in title, f"the title {title!r} does not give {percent}%")
    bars = wait_for(lambda: chart.description, "the chart's description")
    check(re.search(rf"Összesen: {percent}% \({right}/3\), \S+ \(\d\)$", bars), f"the bars {bars!r} do not give {percent}%")
    if fixture:
        check(right == 2 and title.endswith("67%, közepes (3)"), f"fixture result {title!r}")
        check(bars == "Alfa: 67% (2/3), közepes (3); Összesen: 67% (2/3), közepes (3)", f"fixture bars {bars!r}")
    print(f"e2e: result {title!r}; bars {bars!r}", flush=True)

    step("the chart's bars are its children; the arrow keys take a screen reader along")
    check(chart.getRoleName() == "chart", f"the chart's role is {chart.getRoleName()!r}")
    kids = [(b.getRoleName(), b.name) for b in chart]
    names = [n for r, n in kids if r == "list item"]
    check("; ".join(names) == bars and kids[:len(names)] == [("list item", n) for n in names],
          f"the chart's children read {kids}")
    # After the bars the widgets on the chart, so that walking the tree reaches its table.
    check(any(r in ("push button", "toggle button", "check box") and n == "Táblázat" for r, n in kids),
          f"the chart's button not among its children {kids}")
    chart.queryComponent().grabFocus()
    wait_for(lambda: states(chart).contains(pyatspi.STATE_FOCUSED), "the focus on the chart")
    EVENTS.clear()
    key("Home")
    heard("object:state-changed:focused", lambda e: e[3] == 1 and e[2] == names[0],
          f"the first bar {names[0]!r} focused")
    picture("evaluation.png", quiz)

    step("Újrakezdés answered Yes: the setup window is active, its focus where it was")
    click_center(c.button(quiz, "Újrakezdés"))
    c.answer_box("Valóban új tesztet kezd vagy kilép?", "Igen")
    wait_for(lambda: not showing(quiz), "the question window to close")
    wait_for(lambda: states(setup).contains(pyatspi.STATE_ACTIVE), "the setup window to be active")
    wait_for(lambda: states(count).contains(pyatspi.STATE_FOCUSED), "the focus back on the count field")

    if time_out:
        step("a test of one minute")
        minutes.queryEditableText().setTextContents("1")
        wait_for(lambda: minutes.queryText().getText(0, -1) == "__1", "the minutes field to read 1")
        count.queryComponent().grabFocus()
        wait_for(lambda: states(count).contains(pyatspi.STATE_FOCUSED), "the focus on the count field")

    step("a second test, started from the keyboard, starts on its first answer")
    key("alt+s")
    quiz = c.window("Kérdés")
    wait_for(lambda: c.labels(quiz, r"(?s)1\. kérdés: .*"), "the counter at 1 again")
    answers = wait_for(lambda: find(quiz, "list", "Válaszok"), "the answer list")
    first = wait_for(lambda: list(answers)[0], "the first answer")
    wait_for(lambda: states(first).contains(pyatspi.STATE_FOCUSED), "the focus on the first answer")
    check(c.button(quiz, "Kiértékelés") is not None, "evaluation not offered")

    step("Alt+arrows pressed in quick succession move one question each")
    key("alt+Right", "alt+Right")
    wait_for(lambda: c.labels(quiz, r"(?s)3\. kérdés: .*"), "question 3 after two quick Alt+Right")
    key("alt+Left", "alt+Left")
    wait_for(lambda: c.labels(quiz, r"(?s)1\. kérdés: .*"), "question 1 after two quick Alt+Left")
    if time_out:
        step("the time runs out: the screen reader hears it, and the evaluation")
        EVENTS.clear()
        said(lambda t: t.startswith("Lejárt az idő. Kiértékelve. Az eredmény: "),
             "the time-out's announcement", timeout=75)
        check(not states(c.button(quiz, "Kiértékelés")).contains(pyatspi.STATE_ENABLED),
              "the test was not evaluated at time-out")
    click_center(c.button(quiz, "Újrakezdés"))
    c.answer_box("Valóban új tesztet kezd vagy kilép?", "Igen")
    wait_for(lambda: not showing(quiz), "the question window to close")

    step("Kilép")
    press(c.button(setup, "Kilép"))


def damaged_bank(c, setup):
    step("the damaged bank is refused with a message")
    def box():
        for w in c.app:
            if w is None or not showing(w):
                continue
            label = find(w, "label", pred=lambda a: "sérült" in a.name)
            if label:
                return w, label.name
        return None
    w, text = wait_for(box, "the error box")
    check("Vemsa.dat" in text and "bájtjánál" in text, f"the message {text!r} names no file or offset")
    print(f"e2e: message {text!r}", flush=True)
    press(c.button(w, "OK"))
    topics = wait_for(lambda: find(c.app, "list", "Témakörök"), "the topic list")
    setup = topics.parent.parent
    check(topics.childCount == 0, "a damaged bank was half loaded")
    step("Kilép")
    press(c.button(setup, "Kilép"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program", nargs="+", help="the command that starts vemsa")
    ap.add_argument("--fixture", action="store_true", help="the bank is tests/e2e/fixture.txt")
    ap.add_argument("--damaged", action="store_true", help="the bank is damaged")
    ap.add_argument("--timeout", type=int, default=120)
    ap.add_argument("--time-out", action="store_true",
                    help="let a one-minute test run out of time (adds a minute)")
    ap.add_argument("--shots", default=".", help="where a failure's screenshot goes")
    ap.add_argument("--pictures", help="save screenshots for the documentation here")
    args = ap.parse_args()
    global PICTURES
    PICTURES = args.pictures

    for kind in ("object:state-changed:checked", "object:state-changed:focused",
                 "object:property-change:accessible-description",
                 "object:property-change:accessible-name", "object:state-changed:showing"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    def body(app):
        c = Candidate(app)
        if args.damaged:
            damaged_bank(c, None)
        else:
            take_test(c, c.window("Vemsa"), args.fixture, args.time_out)
    return drive(args.program, "Vemsa", args.timeout, os.path.join(args.shots, "e2e-failure.png"),
                 body)


def drive(command, app_name, timeout, shot, body):
    """Starts the command, hands its application on the accessibility bus to body, and waits
    for a clean exit. Bounded by timeout seconds; on failure names the step, saves a
    screenshot and kills what it started. Returns the exit status for the runner."""
    def on_alarm(*_):
        raise Failure(f"the whole run took over {timeout} s")
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(timeout)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    proc = subprocess.Popen(command, env=env, start_new_session=True)
    try:
        def find_app():
            if proc.poll() is not None:
                raise Failure(f"the program ended early, exit status {proc.returncode}")
            for a in pyatspi.Registry.getDesktop(0):
                if a is not None and a.name == app_name:
                    return a
            return None
        body(wait_for(find_app, "the program on the accessibility bus", 30))
        step("the program ends")
        end = time.monotonic() + 15
        while proc.poll() is None and time.monotonic() < end:
            time.sleep(0.1)
        check(proc.returncode == 0, f"the program did not end cleanly ({proc.returncode})")
        signal.alarm(0)
        print("e2e: passed", flush=True)
        return 0
    except Exception as e:
        signal.alarm(0)
        subprocess.run(["import", "-window", "root", shot], check=False)
        print(f"e2e: FAILED at step '{STEP}': {e}\ne2e: screenshot in {shot}", file=sys.stderr, flush=True)
        return 1
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


if __name__ == "__main__":
    sys.exit(main())
