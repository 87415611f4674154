"""Closing the terminal loses no work: SIGHUP after an edit ends the player as
Esc and SIGTERM do, with the recovery copy written and named in one line, and
status 0."""
import os
import signal

from harness import Session, check, run
from test_editor_events import INI, NEW_EVENT, click
from test_editor_recovery import COPY, KEPT_LINE, orange_document, shows_unsaved_mark, start_editor
from test_editor_twin_events import saved_events


def main():
    with Session(content=orange_document(), files={"imgui.ini": INI}) as s:
        start_editor(s)
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
        s.proc.send_signal(signal.SIGHUP)
        status = s.wait_exit(timeout=15)
        check(status == 0, f"exit status {status} after SIGHUP")
        s.wait_for_line(lambda line: line == KEPT_LINE)
        with open(os.path.join(s.workdir, COPY), "rb") as f:
            events = saved_events(f.read())
        check([e[2] for e in events] == ["untitled event"], f"the copy holds the events {events}")


if __name__ == "__main__":
    run(main)
