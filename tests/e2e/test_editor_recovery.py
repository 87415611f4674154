"""Esc after an edit keeps the work, and the editor gives it back: the real
program, four runs.

A run without edits quits and leaves no recovery copy. In the next, the main
window marks each "New event" as unsaved until a Save; a second one, then
Esc, writes content.dat.recovery beside content.dat (which keeps the first
Save) and names it in one line. The next start, with that copy newer than
content.dat, names it and offers it in the editor; Restore makes its content
the document's unsaved state, Save writes it into content.dat (not into the
copy) and removes the copy, and Esc then writes no copy. A start after that
offers nothing and holds the restored work."""
import os
import time

from editor_ui import hold_key
from harness import Session, check, run
from docfile import VERTEX_SOURCE, constant_colour_shader, document
from test_editor_events import CLEAR, INI, LEFT, NEW_EVENT, ROW, SAVE, click, shows
from test_editor_twin_events import saved_events

FILE_FIELD = (LEFT + 64, ROW[0])
COPY = "content.dat.recovery"
KEPT_LINE = f"Unsaved changes kept in {COPY} (the editor offers to restore them)"
MARK = (255, 204, 77)
NOTE_LINE = (f"Recovery copy newer than content.dat: {COPY} "
             "(the editor, Ctrl+T, offers to restore it)")

# The recovery offer: 520 x 150 in the middle of the 1280 x 720 screen, its
# buttons "Restore", "Keep for later" and "Discard" on its last row.
OFFER_X, OFFER_Y = 640 - 260, 360 - 75
OFFER_BUTTONS_Y = OFFER_Y + 150 - 8 - 10
RESTORE = (OFFER_X + 8 + 28, OFFER_BUTTONS_Y)
KEEP_FOR_LATER = (OFFER_X + 73 + 53, OFFER_BUTTONS_Y)
DISCARD = (OFFER_X + 187 + 28, OFFER_BUTTONS_Y)


def offer_shown(screen):
    """The offer's dark window where the picture shows without it."""
    return all(c < 40 for c in screen.pixel(OFFER_X + 300, OFFER_BUTTONS_Y))


def shows_unsaved_mark(screen):
    """The mark's amber on the file row, right of its buttons."""
    return any(screen.pixel(x, y) == MARK for x in range(LEFT + 300, LEFT + 880)
               for y in range(ROW[0] - 6, ROW[0] + 6))


def type_name(s, name):
    click(s, FILE_FIELD)
    hold_key(s, "ctrl", "a")
    s.xdotool("type", "--delay", "40", name)
    time.sleep(0.3)


def wait_for_file(path, timeout=5.0):
    deadline = time.time() + timeout
    while time.time() < deadline and not os.path.exists(path):
        time.sleep(0.1)
    return os.path.exists(path)


def start_editor(s):
    s.wait_window()
    check(s.wait_for_screen(shows(CLEAR)), "the empty production never showed")
    s.ctrl_t()
    time.sleep(0.5)


def quit_with_escape(s):
    s.key("Escape")
    check(s.wait_exit(timeout=10) == 0, "did not end with status 0")
    time.sleep(0.3)  # the last lines still on their way through the pipe


def orange_document():
    """A document with one orange effect and no event."""
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 0.5, 0.0))
    return document(effects=[(2, [], [], 3, "orange", False)], shaders=[shader])


def main():
    content = orange_document()

    with Session(content=content, files={"imgui.ini": INI}) as s:
        start_editor(s)
        quit_with_escape(s)
        check(not os.path.exists(os.path.join(s.workdir, COPY)), "a copy without an edit")
        check(not any(line.startswith("Unsaved") for line in s.output()),
              "a line about unsaved changes without an edit")

    with Session(content=content, files={"imgui.ini": INI}) as s:
        start_editor(s)
        check(not shows_unsaved_mark(s.screenshot()), "unsaved changes shown before an edit")
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
        click(s, SAVE)
        check(s.wait_for_screen(lambda shot: not shows_unsaved_mark(shot)),
              "still shown as unsaved after Save")
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            saved = f.read()
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the second edit is not shown as unsaved")
        quit_with_escape(s)
        s.wait_for_line(lambda line: line == KEPT_LINE)
        with open(os.path.join(s.workdir, COPY), "rb") as f:
            copy = f.read()
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            check(f.read() == saved, "quitting changed the document itself")
        check(len(saved_events(saved)) == 1, "Save did not write the first edit")
        events = saved_events(copy)
        check(len(events) == 2 and events[1][2] == "untitled event",
              f"the copy holds the events {events}")

    later = Session(content=saved, files={"imgui.ini": INI, COPY: copy})
    past = time.time() - 60
    os.utime(os.path.join(later.workdir, "content.dat"), (past, past))
    with later as s:
        start_editor(s)
        s.wait_for_line(lambda line: line == NOTE_LINE)
        check(s.wait_for_screen(offer_shown), "the copy is not offered")
        click(s, RESTORE)
        s.wait_for_line(lambda line: line == f"Restored {COPY} into content.dat: Save keeps it")
        check(s.wait_for_screen(lambda shot: not offer_shown(shot)), "the offer stayed")
        check(s.wait_for_screen(shows_unsaved_mark), "the restored work is not shown as unsaved")
        click(s, SAVE)
        s.wait_for_line(lambda line: line == f"Removed {COPY}: its work is saved")
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            restored = f.read()
        check(restored == copy, "Save after Restore did not write the copy's work")
        check(not os.path.exists(os.path.join(s.workdir, COPY)), "the saved copy is still there")
        quit_with_escape(s)
        check(not any(line.startswith("Unsaved") for line in s.output()),
              "a restored and saved document counted as unsaved")

    with Session(content=restored, files={"imgui.ini": INI}) as s:
        start_editor(s)
        time.sleep(0.5)
        check(not offer_shown(s.screenshot()), "a saved copy was offered again")
        type_name(s, "again.demo")
        click(s, SAVE)
        again = os.path.join(s.workdir, "again.demo")
        check(wait_for_file(again), "Save wrote no file")
        time.sleep(0.3)
        with open(again, "rb") as f:
            check(f.read() == copy, "the restart does not hold the restored work")
        quit_with_escape(s)
        check(not any(line.startswith("Recovery cop") for line in s.output()),
              "a copy was named at the restart")


if __name__ == "__main__":
    run(main)
