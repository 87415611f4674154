"""The window's close box after an edit keeps the work, as Esc does: the real
program gets WM_DELETE_WINDOW (what a window manager sends for the close
box) after a "New event", ends with status 0, names the recovery copy in one
line, and the copy beside content.dat holds the new event while content.dat
itself stays as it was."""
import os

from harness import Session, check, run
from test_editor_events import INI, NEW_EVENT, click
from test_editor_recovery import (COPY, KEPT_LINE, orange_document, shows_unsaved_mark,
                                  start_editor, wait_for_file)
from test_editor_twin_events import saved_events


def main():
    content = orange_document()
    with Session(content=content, files={"imgui.ini": INI}) as s:
        start_editor(s)
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
        s.close_window()
        check(s.wait_exit(timeout=15) == 0, "the close box did not end the program with status 0")
        s.wait_for_line(lambda line: line == KEPT_LINE, timeout=5)
        copy = os.path.join(s.workdir, COPY)
        check(wait_for_file(copy), "no recovery copy after the close box")
        with open(copy, "rb") as f:
            events = saved_events(f.read())
        check(len(events) == 1 and events[0][2] == "untitled event",
              f"the copy holds the events {events}")
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            check(f.read() == content, "closing the window changed the document itself")


if __name__ == "__main__":
    run(main)
