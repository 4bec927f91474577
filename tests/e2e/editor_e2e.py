#!/usr/bin/python3
"""Drives the question editor through the accessibility tree, as a teacher would; then
finds the edited bank's new topic in the program.

    editor_e2e.py edit EDITOR BANK     add a topic and a question with three answers, save
    editor_e2e.py program PROGRAM      the program lists the topic "Kémia"
"""
import argparse
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  the shared helpers of the program's own run
from e2e import check, find, press, showing, states, step, wait_for, walk  # noqa: E402


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def set_focused(root, value, what):
    """Types into the field that has the focus, as a teacher does, and commits it."""
    time.sleep(0.3)  # the item editor opens on the next turn of the event loop
    # One key at a time by its keysym: typing a whole string drops the accented letters,
    # which need a keycode mapped for them first.
    syms = [c if c.isascii() and c.isalnum() else f"U{ord(c):04X}" for c in value]
    subprocess.run(["xdotool", "key", "--delay", "60", *syms], check=True)
    key("Return")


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
    set_focused(win, "Kémia", "the new topic's name field")
    wait_for(lambda: "Kémia (0)" in items(topics), "the topic Kémia in the list")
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
    for t in ("H2O", "hidrogén-oxid", "CO2"):
        press(button(win, "Új válasz"))
        set_focused(win, t, f"the field of answer {t!r}")
    table = answers.queryTable()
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
    ap.add_argument("mode", choices=("edit", "program"))
    ap.add_argument("command", nargs="+")
    ap.add_argument("--shots", default=".")
    ap.add_argument("--pictures")
    args = ap.parse_args()
    e2e.PICTURES = args.pictures

    for kind in ("object:state-changed:checked",):
        pyatspi.Registry.registerEventListener(e2e.on_event, kind)
    name = "Vemsa kérdésszerkesztő" if args.mode == "edit" else "Vemsa"
    body = (lambda app: edit(app, args.command[-1])) if args.mode == "edit" else program
    return e2e.drive(args.command, name, 120,
                     os.path.join(args.shots, f"editor-e2e-{args.mode}-failure.png"), body)


if __name__ == "__main__":
    sys.exit(main())
