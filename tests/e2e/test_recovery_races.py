"""Recovery copies in a hostile or crowded directory: the real program.

With content.dat.recovery a symlink to a file of the user's (older than the
document, so its name would be free for a copy), an edit and Esc leave that
file and the link as they were and keep the work in content.dat.recovery-2,
named in the one line. The next start names only that copy, not a symlink
at the first name (here to a file newer than the document).

Two runs on one document, each with its own edit, sent SIGTERM at the same
moment: each names its own copy, and both copies are there, each holding
its run's work."""
import os
import shutil
import signal
import tempfile
import time

from harness import Session, check, run
from test_editor_events import INI, NEW_EVENT, click
from test_editor_recovery import (COPY, orange_document, quit_with_escape, shows_unsaved_mark,
                                  start_editor)
from test_editor_twin_events import saved_events

RUNS = 2


def symlinked_copy_name():
    victim_text = b"the user's own notes\n"
    s = Session(content=orange_document(), files={"imgui.ini": INI, "notes.txt": victim_text})
    now = time.time()
    os.utime(os.path.join(s.workdir, "notes.txt"), (now - 120, now - 120))
    os.utime(os.path.join(s.workdir, "content.dat"), (now - 60, now - 60))
    os.symlink("notes.txt", os.path.join(s.workdir, COPY))
    with s:
        start_editor(s)
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
        quit_with_escape(s)
        line = s.wait_for_line(lambda l: l.startswith("Unsaved changes kept in "))
        check(line.startswith(f"Unsaved changes kept in {COPY}-2 ("), f"the line: {line}")
        with open(os.path.join(s.workdir, "notes.txt"), "rb") as f:
            check(f.read() == victim_text, "the file behind the symlink was overwritten")
        check(os.readlink(os.path.join(s.workdir, COPY)) == "notes.txt", "the symlink was replaced")
        with open(os.path.join(s.workdir, COPY + "-2"), "rb") as f:
            check([e[2] for e in saved_events(f.read())] == ["untitled event"],
                  "the copy lacks the edit")
        files = {"imgui.ini": INI}
        with open(os.path.join(s.workdir, COPY + "-2"), "rb") as f:
            files[COPY + "-2"] = f.read()
    # A symlink to a file newer than the document is no copy either.
    files["fresh.txt"] = victim_text
    with Session(content=orange_document(), files=files) as later:
        os.utime(os.path.join(later.workdir, "content.dat"), (now - 60, now - 60))
        os.symlink("fresh.txt", os.path.join(later.workdir, COPY))
        start_editor(later)
        later.wait_for_line(lambda l: l.startswith("Recovery copy newer than content.dat: "))
        note = [l for l in later.output() if l.startswith("Recovery cop")]
        check(note == [f"Recovery copy newer than content.dat: {COPY}-2 "
                       "(the editor, Ctrl+T, offers to restore it)"],
              f"the copies named: {note}")


def runs_quitting_together():
    shared = tempfile.mkdtemp(prefix="tarvik-e2e-shared-")
    document = os.path.join(shared, "work.demo")
    try:
        with open(document, "wb") as f:
            f.write(orange_document())
        os.utime(document, (time.time() - 60,) * 2)
        sessions = [Session(files={"imgui.ini": INI}, args=[document]) for _ in range(RUNS)]
        for s in sessions:
            s.__enter__()
        try:
            for count, s in enumerate(sessions, 1):
                start_editor(s)
                for _ in range(count):  # each run its own edit: 1, 2 ... new events
                    click(s, NEW_EVENT)
                    time.sleep(0.2)
                check(s.wait_for_screen(shows_unsaved_mark), "an edit is not shown as unsaved")
            for s in sessions:
                s.proc.send_signal(signal.SIGTERM)
            for s in sessions:
                check(s.wait_exit(timeout=15) == 0, "a run did not end with status 0")
            time.sleep(0.3)
            named = [s.wait_for_line(lambda l: l.startswith("Unsaved changes kept in "))
                     .split(" ")[4] for s in sessions]
        finally:
            for s in sessions:
                s.__exit__(None, None, None)
        check(len(set(named)) == RUNS, f"the runs named {named}")
        for count, path in enumerate(named, 1):
            with open(path, "rb") as f:
                events = saved_events(f.read())
            check(len(events) == count, f"{path} holds {len(events)} events, not {count}")
    finally:
        shutil.rmtree(shared, ignore_errors=True)


def main():
    symlinked_copy_name()
    runs_quitting_together()


if __name__ == "__main__":
    run(main)
