#!/usr/bin/python3
"""Drives the question editor through the accessibility tree, as a teacher would; then
finds the edited bank's new topic in the program.

    editor_e2e.py edit EDITOR BANK     add a topic and a question with three answers, save
    editor_e2e.py program PROGRAM      the program lists the topic "Kémia"
    editor_e2e.py faults --tool TOOL EDITOR BANK
                                       keys in the answer's field and the question's text, an
                                       empty new answer, an export's type, a change on disk
"""
import argparse
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  the shared helpers of the program's own run
from e2e import Failure, check, find, press, showing, states, step, wait_for, walk  # noqa: E402


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def type_keys(value):
    """Types as a teacher types, one key at a time by its keysym."""
    syms = ["space" if c == " " else c if c.isascii() and c.isalnum() else f"U{ord(c):04X}" for c in value]
    subprocess.run(["xdotool", "key", "--delay", "60", *syms], check=True)


def set_focused(root, value, what, done):
    """Types into the field that has the focus, as a teacher does, and commits it; done()
    tells that the value arrived."""
    # One key at a time by its keysym: typing a whole string drops the accented letters,
    # which need a keycode mapped for them first. On a busy machine the program may still
    # read such a key after xdotool has unmapped it again: the field is opened again by F2
    # (its text selected) and typed anew.
    for attempt in range(3):
        time.sleep(0.3)  # the item editor opens on the next turn of the event loop
        type_keys(value)
        key("Return")
        try:
            return wait_for(done, what, 5)
        except Failure:
            if attempt == 2:
                raise
            print(f"e2e: {what}: a key was lost, typed again", flush=True)
            key("F2")


def button(root, name):
    return wait_for(lambda: find(root, "push button", name), f"the button {name!r}")


def items(lst):
    return [i.name for i in lst]


def edit(app, bank):
    win = wait_for(lambda: next((w for w in app if w is not None and showing(w) and
                                 "Vemsa kérdésszerkesztő" in w.name), None), "the editor window")
    check(win.name.startswith("Vemsa.dat"), f"the title reads {win.name!r}")
    step("the sample bank is open")
    topics = wait_for(lambda: find(win, "list", "Témakörök"), "the topic list")
    wait_for(lambda: len(items(topics)) >= 6, "the sample's topics")
    before = items(topics)

    step("Új téma, named Kémia")
    press(button(win, "Új téma"))
    set_focused(win, "Kémia", "the topic Kémia in the list", lambda: "Kémia (0)" in items(topics))
    check(len(items(topics)) == len(before) + 1, f"topics now {items(topics)}")
    wait_for(lambda: "*" in win.name, "the unsaved mark in the title")

    step("Új kérdés with its text")
    press(button(win, "Új kérdés"))
    text = wait_for(lambda: find(win, "text", "Kérdés szövege"), "the question text")
    wait_for(lambda: states(text).contains(pyatspi.STATE_ENABLED), "the question text enabled")
    text.queryEditableText().setTextContents("Mi a víz képlete?")
    questions = wait_for(lambda: find(win, "list", "Kérdések"), "the question list")
    wait_for(lambda: items(questions) == ["1. Mi a víz képlete?"], "the question in its list")

    step("three answers, two of them correct")
    answers = wait_for(lambda: find(win, "table", "Válaszok"), "the answer table")
    table = answers.queryTable()
    cells = lambda: [table.getAccessibleAt(r, c).name for r in range(table.nRows)  # noqa: E731
                     for c in range(table.nColumns)]
    for t in ("H2O", "hidrogén-oxid", "CO2"):
        press(button(win, "Új válasz"))
        set_focused(win, t, f"the answer {t!r}", lambda: t in cells())
    wait_for(lambda: table.nRows == 3, "three answer rows")
    helyes = [table.getColumnDescription(c) for c in range(table.nColumns)].index("Helyes")
    for r in (0, 1):
        e2e.click(table.getAccessibleAt(r, helyes))  # a real click on the tick box
        wait_for(lambda: states(table.getAccessibleAt(r, helyes)).contains(pyatspi.STATE_CHECKED),
                 f"the tick of answer {r + 1}")
    check(not states(table.getAccessibleAt(2, helyes)).contains(pyatspi.STATE_CHECKED), "answer 3 ticked")
    e2e.heard("object:state-changed:checked", lambda e: e[1] == "table cell" and e[3] == 1,
              "a screen reader told of the tick")

    step("Space on the answer's text ticks it and leaves the text; again, it is unticked")
    answers_text = table.getAccessibleAt(2, 1 - helyes)
    e2e.click_center(answers_text)
    wait_for(lambda: states(answers_text).contains(pyatspi.STATE_FOCUSED), "the third answer's text in focus")
    del e2e.EVENTS[:]
    key("space")
    wait_for(lambda: states(table.getAccessibleAt(2, helyes)).contains(pyatspi.STATE_CHECKED), "the tick by Space")
    e2e.heard("object:state-changed:checked", lambda e: e[3] == 1, "a screen reader told of the tick by Space")
    key("space")
    wait_for(lambda: not states(table.getAccessibleAt(2, helyes)).contains(pyatspi.STATE_CHECKED), "Space again")
    check(table.getAccessibleAt(2, 1 - helyes).name == "CO2", "the answer's text kept")

    step("Mentés")
    press(button(win, "Mentés"))
    wait_for(lambda: "*" not in win.name, "the unsaved mark to go")
    e2e.picture("editor.png", win)
    checks = find(win, "list", "Ellenőrzés", visible=False)
    check(checks is not None, "no check list")

    step("a change after the save, then Kilépés asks; Elvetés leaves the saved file")
    text.queryEditableText().setTextContents("Mi a víz képlete? (elvetendő)")
    wait_for(lambda: "*" in win.name, "the unsaved mark again")
    key("ctrl+q")

    def box():
        for w in app:
            if w is not None and showing(w) and w is not win and find(w, "push button", "Elvetés"):
                return w
        return None
    dialog = wait_for(box, "the unsaved-changes question")
    for name in ("Mentés", "Mégse"):
        check(find(dialog, "push button", name) is not None, f"the question offers no {name!r}")
    press(button(dialog, "Elvetés"))


def box_with(app, win, name):
    """The message box over the window that offers a button of that name."""
    def find_box():
        for w in app:
            if w is not None and showing(w) and w is not win and find(w, "push button", name):
                return w
        return None
    return wait_for(find_box, f"the question offering {name!r}")


def faults(app, bank, tool):
    """The ways of working that lost or changed a teacher's work, each through the real
    window with the keys a teacher types."""
    win = wait_for(lambda: next((w for w in app if w is not None and showing(w) and
                                 "Vemsa kérdésszerkesztő" in w.name), None), "the editor window")
    answers = wait_for(lambda: find(win, "table", "Válaszok"), "the answer table")
    table = answers.queryTable()
    wait_for(lambda: table.nRows == 4, "the first question's four answers")
    helyes = [table.getColumnDescription(c) for c in range(table.nColumns)].index("Helyes")
    szoveg = 1 - helyes
    cell = lambda r: table.getAccessibleAt(r, szoveg)  # noqa: E731
    ticked = lambda r: states(table.getAccessibleAt(r, helyes)).contains(pyatspi.STATE_CHECKED)  # noqa: E731
    texts = lambda: [cell(r).name for r in range(table.nRows)]  # noqa: E731
    original = ["1456", "1465", "1546", "9"]
    check(texts() == original, f"the answers read {texts()}")

    step("F2 on answer 1, Ctrl+End, ' 9', Enter: answer 1 gets it, answer 4 is untouched")
    e2e.click_center(cell(0))
    wait_for(lambda: states(cell(0)).contains(pyatspi.STATE_FOCUSED), "answer 1 in focus")
    key("F2")
    time.sleep(0.3)
    key("ctrl+End")
    type_keys(" 9")
    key("Return")
    wait_for(lambda: texts()[0] == "1456 9", "answer 1 to read '1456 9'")
    check(texts()[1:] == original[1:], f"the other answers changed: {texts()}")
    check(ticked(0) and not ticked(3), "a tick moved")

    step("F2 on answer 3, Up, 'W', Enter: the W goes to the start of answer 3")
    e2e.click_center(cell(2))
    wait_for(lambda: states(cell(2)).contains(pyatspi.STATE_FOCUSED), "answer 3 in focus")
    key("F2")
    time.sleep(0.3)
    key("Up")
    type_keys("W")
    key("Return")
    wait_for(lambda: texts()[2] == "W1546", "answer 3 to read 'W1546'")
    check(texts()[1] == "1465" and texts()[3] == "9", f"other answers changed: {texts()}")

    step("F2, typing, Escape: the answer stays as it was")
    key("F2")
    time.sleep(0.3)
    type_keys("zz")
    key("Escape")
    time.sleep(0.3)
    check(texts()[2] == "W1546", f"Escape kept a change: {texts()}")

    step("Alt+Insert then Escape leaves no empty answer, nor its undo step")
    key("alt+Insert")
    wait_for(lambda: table.nRows == 5, "the new answer's row")
    time.sleep(0.3)
    key("Escape")
    wait_for(lambda: table.nRows == 4, "the empty answer to go")
    key("ctrl+z")  # the last step is answer 3's W
    wait_for(lambda: texts()[2] == "1546", "Ctrl+Z to undo the W")

    step("in the question's text: Ctrl+arrows move the cursor, Ctrl+D and Ctrl+Z are the text's")
    questions = wait_for(lambda: find(win, "list", "Kérdések"), "the question list")
    second = items(questions)[1]
    text = wait_for(lambda: find(win, "text", "Kérdés szövege"), "the question text")
    content = lambda: text.queryText().getText(0, -1)  # noqa: E731
    e2e.click_center(text)
    wait_for(lambda: states(text).contains(pyatspi.STATE_FOCUSED), "the question text in focus")
    key("ctrl+End")
    type_keys("x")
    wait_for(lambda: content() == "Mennyi 1000+456?x", "the typing")
    key("ctrl+Down")
    key("ctrl+d")
    key("ctrl+Up")
    time.sleep(0.5)
    check(items(questions) == ["1. Mennyi 1000+456?x", second], f"the questions are now {items(questions)}")
    check(text.queryText().caretOffset == 0, f"Ctrl+Up left the cursor at {text.queryText().caretOffset}")
    key("ctrl+z")
    wait_for(lambda: content() == "Mennyi 1000+456?", "Ctrl+Z to undo the typing")
    key("ctrl+z")  # nothing of this field left to undo: nothing elsewhere is undone
    time.sleep(0.5)
    check(texts()[0] == "1456 9", f"Ctrl+Z in the text undid an answer: {texts()}")
    check(content() == "Mennyi 1000+456?", f"the text now reads {content()!r}")

    step("Exportálás, 'osszes.gift' typed with the type box at the bank file: a GIFT file")
    target = os.path.join(os.path.dirname(bank), "osszes.gift")
    key("alt+f")
    item = wait_for(lambda: find(app, "menu item", "Exportálás…"), "the Exportálás menu item")
    e2e.click_center(item)
    wait_for(lambda: next((w for w in app if w is not None and showing(w) and w.name == "Exportálás"), None),
             "the export dialog")
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "40", target], check=True)
    time.sleep(0.3)
    key("Return")
    wait_for(lambda: os.path.exists(target), "the exported file")
    time.sleep(0.5)
    data = open(target, "rb").read()
    check(b"\0" not in data and b"{" in data and b"1456 9" in data, f"osszes.gift holds {data[:80]!r}")

    step("another program changes the bank: the window asks; kept, the save asks again")
    gift = os.path.join(os.path.dirname(bank), "uj.gift")
    with open(gift, "w", encoding="utf-8") as f:
        f.write("::U1:: Külső kérdés {=igen ~nem}\n")
    subprocess.run([tool, "import", bank, gift, "-o", bank], check=True, stdout=subprocess.DEVNULL)
    outside = open(bank, "rb").read()
    press(button(box_with(app, win, "Megtartás"), "Megtartás"))
    e2e.click_center(text)
    wait_for(lambda: states(text).contains(pyatspi.STATE_FOCUSED), "the question text in focus")
    type_keys("y")
    wait_for(lambda: "*" in win.name, "the unsaved mark")
    key("ctrl+s")
    asked = box_with(app, win, "Felülírás")
    for name in ("Újratöltés", "Mégse"):
        check(find(asked, "push button", name) is not None, f"the save's question offers no {name!r}")
    press(button(asked, "Mégse"))
    time.sleep(0.5)
    check(open(bank, "rb").read() == outside, "the bank was overwritten after Mégse")
    key("ctrl+s")
    press(button(box_with(app, win, "Újratöltés"), "Újratöltés"))
    wait_for(lambda: "*" not in win.name, "the reloaded bank, unchanged")
    check(open(bank, "rb").read() == outside, "the reload wrote the bank")
    topics = wait_for(lambda: find(win, "list", "Témakörök"), "the topic list")
    wait_for(lambda: any(t.startswith("uj ") for t in items(topics)), "the imported topic")
    key("ctrl+q")


def program(app):
    step("the program lists the new topic")
    topics = wait_for(lambda: find(app, "list", "Témakörök"), "the program's topic list")
    names = wait_for(lambda: items(topics) or None, "the program's topics")
    check("Kémia" in names, f"the program's topics are {names}")
    print(f"e2e: the program lists {names}", flush=True)
    setup = wait_for(lambda: next((w for w in app if w is not None and showing(w)), None), "the window")
    press(button(setup, "Kilép"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=("edit", "program", "faults"))
    ap.add_argument("--tool")
    ap.add_argument("command", nargs="+")
    ap.add_argument("--shots", default=".")
    ap.add_argument("--pictures")
    args = ap.parse_args()
    e2e.PICTURES = args.pictures

    for kind in ("object:state-changed:checked",):
        pyatspi.Registry.registerEventListener(e2e.on_event, kind)
    name = "Vemsa" if args.mode == "program" else "Vemsa kérdésszerkesztő"
    body = {"edit": lambda app: edit(app, args.command[-1]),
            "faults": lambda app: faults(app, args.command[-1], args.tool),
            "program": program}[args.mode]
    return e2e.drive(args.command, name, 120,
                     os.path.join(args.shots, f"editor-e2e-{args.mode}-failure.png"), body)


if __name__ == "__main__":
    sys.exit(main())
