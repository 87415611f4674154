"""Save keeps what a later version wrote: the real program.

A document whose sections include an unknown one that may refer to the
record (EFXO), one safe to copy (tmpo, its tag ending in a lowercase letter)
and a SYNC of version 2 with a tail is saved unedited by the editor's Save:
the file comes back byte for byte. After "New event" and Save again, the
record has changed: EFXO is stale and goes, while tmpo and the SYNC tail
(its tracks untouched) stay; the restart reads the saved file."""
import os
import time

from docfile import (SECTIONS_SIGNATURE, VERTEX_SOURCE, constant_colour_shader, document, section,
                     sections_of, tracks_section, u32)
from harness import Session, check, run
from test_editor_events import INI, NEW_EVENT, SAVE, click
from test_editor_recovery import quit_with_escape, start_editor


def orange_record():
    """One orange effect and no event, with the keys this program writes
    (1, 2 ...), so an unedited Save writes the same record."""
    shader = (2, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 0.5, 0.0))
    return document(effects=[(1, [], [], 2, "orange", False)], shaders=[shader])


def later_sync():
    plain = tracks_section([("fade", [(0.0, 1.0, "linear"), (8.0, 0.0, "step")])])
    tail = b"version 2 tail"
    return b"SYNC" + u32(2) + u32(len(plain) - 12 + len(tail)) + plain[12:] + tail


def saved_after(path, action):
    """Runs action (a Save) and returns the file once it has been written."""
    stamp = os.stat(path).st_mtime_ns
    action()
    deadline = time.time() + 5
    while time.time() < deadline and os.stat(path).st_mtime_ns == stamp:
        time.sleep(0.1)
    check(os.stat(path).st_mtime_ns != stamp, "Save wrote nothing")
    time.sleep(0.2)
    with open(path, "rb") as f:
        return f.read()


def main():
    refers = section(b"EFXO", b"\x01\x00\x00\x00refers to effect 1")
    safe = section(b"tmpo", b"\x00\x00\x03\x43", version=3)
    original = orange_record() + SECTIONS_SIGNATURE + refers + later_sync() + safe
    with Session(content=original, files={"imgui.ini": INI}) as s:
        past = time.time() - 60
        path = os.path.join(s.workdir, "content.dat")
        os.utime(path, (past, past))
        start_editor(s)
        saved = saved_after(path, lambda: click(s, SAVE))
        check(saved == original,
              f"an unedited Save wrote {len(saved)} bytes of the {len(original)} read")

        click(s, NEW_EVENT)
        time.sleep(0.3)
        edited = saved_after(path, lambda: click(s, SAVE))
        kept = [(tag, version) for tag, version, _ in sections_of(edited)]
        check(kept == [(b"SYNC", 2), (b"tmpo", 3)], f"after an edit, the sections {kept}")
        check(sections_of(edited)[0][2] == later_sync()[12:], "the SYNC tail was not kept whole")
        check(sections_of(edited)[1][2] == safe[12:], "the safe section changed")
        quit_with_escape(s)
        check(not any(l.startswith("Cannot") for l in s.output()), "a line about a failure")

    with Session(content=edited, files={"imgui.ini": INI}) as s:
        start_editor(s)
        quit_with_escape(s)
        check(not any(l.startswith("Cannot read") for l in s.output()),
              "the saved file does not read")


if __name__ == "__main__":
    run(main)
