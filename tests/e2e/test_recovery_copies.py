"""Recovery copies are never lost: the real program, five runs.

A run that quits with unsaved work beside an unread copy (newer than its
document: "Keep for later" left it) writes content.dat.recovery-2 and leaves
the first copy as it was. The next start names both and offers them one
after the other: Discard removes the first, Keep for later leaves the second.

A document whose name leaves no room for ".recovery" keeps its work in the
per-user place ($XDG_STATE_HOME/tarvik), named in the one line, with status
0; the next start offers that copy, and Restore then Save writes the work
the work and removes the copy. With no per-user place either, a Load
that would drop the work is refused, and the quit says why in one line and
ends with status 1."""
import os
import shutil
import tempfile
import time

from harness import Session, check, run
from test_editor_events import INI, NEW_EVENT, click
from test_editor_recovery import (COPY, DISCARD, KEEP_FOR_LATER, RESTORE, SAVE, offer_shown,
                                  orange_document, quit_with_escape, shows_unsaved_mark,
                                  start_editor, type_name)
from test_editor_twin_events import saved_events

SECOND = COPY + "-2"
LOAD = (SAVE[0] + 36 + 8, SAVE[1])
RESTORE_NOTE = "(the editor, Ctrl+T, offers to restore {})"


def events_in(path):
    with open(path, "rb") as f:
        return [e[2] for e in saved_events(f.read())]


def edit_and_quit(s):
    start_editor(s)
    if s.wait_for_screen(offer_shown, timeout=2):
        click(s, KEEP_FOR_LATER)
    click(s, NEW_EVENT)
    check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
    s.key("Escape")
    status = s.wait_exit(timeout=15)
    time.sleep(0.3)  # the last lines still on their way through the pipe
    return status


def older(session, name):
    past = time.time() - 60
    os.utime(os.path.join(session.workdir, name), (past, past))


def unread_copy_kept():
    content = orange_document()
    with open_session(content, {COPY: content}) as s:
        status = edit_and_quit(s)
        check(status == 0, f"exit status {status}")
        s.wait_for_line(lambda line: line == f"Kept {COPY} for later")
        s.wait_for_line(lambda line: line.startswith(f"Unsaved changes kept in {SECOND} ("))
        check(events_in(os.path.join(s.workdir, COPY)) == [], "the unread copy was overwritten")
        check(events_in(os.path.join(s.workdir, SECOND)) == ["untitled event"],
              "the second run's work is not in the second copy")
        with open(os.path.join(s.workdir, SECOND), "rb") as f:
            second = f.read()

    with open_session(content, {COPY: content, SECOND: second}) as s:
        start_editor(s)
        note = (f"Recovery copies newer than content.dat: {COPY}, {SECOND} "
                + RESTORE_NOTE.format("them"))
        s.wait_for_line(lambda line: line == note)
        check(s.wait_for_screen(offer_shown), "the copies are not offered")
        click(s, DISCARD)
        s.wait_for_line(lambda line: line == f"Discarded {COPY}")
        check(s.wait_for_screen(offer_shown), "the second copy is not offered")
        click(s, KEEP_FOR_LATER)
        s.wait_for_line(lambda line: line == f"Kept {SECOND} for later")
        check(s.wait_for_screen(lambda shot: not offer_shown(shot)), "the offer stayed")
        quit_with_escape(s)
        check(not os.path.exists(os.path.join(s.workdir, COPY)), "Discard left the copy")
        check(os.path.exists(os.path.join(s.workdir, SECOND)), "Keep for later lost the copy")


def open_session(content, copies, **options):
    s = Session(content=content, files={"imgui.ini": INI, **copies}, **options)
    older(s, "content.dat")
    return s


def per_user_place():
    # The document lives outside the tests' working directories, so two runs
    # name it by one path; the name is 247 bytes, too long for ".recovery".
    home = tempfile.mkdtemp(prefix="")
    state = os.path.join(home, "state")
    try:
        with open(os.path.join(home, "n" * 247), "wb") as f:
            f.write(orange_document())
        os.utime(os.path.join(home, "n" * 247), (time.time() - 60,) * 2)
        first = Session(files={"imgui.ini": INI}, env={"XDG_STATE_HOME": state})
        first.args = [os.path.relpath(os.path.join(home, "n" * 247), first.workdir)]
        check(len(first.args[0]) < 260, "the test's temporary directory has too long a name")
        with first as s:
            check(edit_and_quit(s) == 0, "did not end with status 0")
            line = s.wait_for_line(lambda l: l.startswith("Unsaved changes kept in "))
        copies = os.listdir(os.path.join(state, "tarvik"))
        check(len(copies) == 1 and copies[0].startswith("n" * 200)
              and copies[0].endswith(".recovery"), f"the per-user place holds {copies}")
        copy = os.path.join(state, "tarvik", copies[0])
        check(line.startswith(f"Unsaved changes kept in {copy} (not beside ")
              and "File name too long" in line, f"the line: {line}")
        check(events_in(copy) == ["untitled event"], "the per-user copy lacks the edit")

        later = Session(files={"imgui.ini": INI}, env={"XDG_STATE_HOME": state})
        later.args = [os.path.relpath(os.path.join(home, "n" * 247), later.workdir)]
        with later as s:
            start_editor(s)
            s.wait_for_line(lambda l: l.startswith("Recovery copy newer than ")
                            and f": {copy} " in l)
            check(s.wait_for_screen(offer_shown), "the per-user copy is not offered")
            click(s, RESTORE)
            check(s.wait_for_screen(shows_unsaved_mark), "the restored work is not unsaved")
            # Saved under another name, the restored work is saved all the
            # same and its copy goes.
            type_name(s, "restored.demo")
            click(s, SAVE)
            s.wait_for_line(lambda l: l == f"Removed {copy}: its work is saved")
            check(events_in(os.path.join(s.workdir, "restored.demo")) == ["untitled event"],
                  "Save after Restore did not write the restored work")
            quit_with_escape(s)
        check(os.listdir(os.path.join(state, "tarvik")) == [], "the saved copy is still there")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def nowhere_to_keep():
    name = "n" * 250
    with Session(files={"imgui.ini": INI, name: orange_document()}, args=[name],
                 env={"XDG_STATE_HOME": "/dev/null"}) as s:
        start_editor(s)
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
        # A Load would drop the work that can be kept nowhere: refused.
        click(s, LOAD)
        s.wait_for_line(lambda l: l.startswith("Load refused: the unsaved changes cannot be kept"))
        check(shows_unsaved_mark(s.screenshot()), "the refused Load dropped the edit")
        s.key("Escape")
        status = s.wait_exit(timeout=15)
        check(status == 1, f"exit status {status} when no copy could be written")
        line = s.wait_for_line(lambda l: l.startswith(f"Cannot keep the unsaved changes of {name}"))
        check("File name too long" in line and "/dev/null" in line, f"the line: {line}")


def main():
    unread_copy_kept()
    per_user_place()
    nowhere_to_keep()


if __name__ == "__main__":
    run(main)
