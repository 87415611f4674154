"""A document too large for the memory the process may have is refused, not
a crash: the real program under an address-space limit (RLIMIT_AS, what
`ulimit -v` sets).

The limit is what a run of a small document reaches at its peak plus 150 MB,
so it holds on any machine; the large document (250 sync tracks of 100,000
keys: 225 MB of file, more again once read) cannot fit in that.

- content.dat is the large document: one line names what did not fit, and
  the built-in production plays.
- The editor's Load of the large document with an edit unsaved: one line
  naming what did not fit, the edit still shown as unsaved, and Esc then
  keeps it in content.dat.recovery with status 0."""
import os
import resource
import struct
import time

from docfile import SECTIONS_SIGNATURE, document, u32
from harness import Session, check, run
from test_editor_events import INI, NEW_EVENT, click
from test_editor_recovery import (COPY, orange_document, shows_unsaved_mark, start_editor,
                                  type_name)
from test_editor_twin_events import saved_events
from test_recovery_copies import LOAD

HEADROOM = 150 << 20
ENV = {"LP_NUM_THREADS": "2"}  # llvmpipe's threads reserve address space


def large_document(tracks=250, keys=100000):
    one = b"".join(struct.pack("<ffB", float(k), 0.5, 1) for k in range(keys))
    body = bytearray(u32(tracks))
    for t in range(tracks):
        name = f"track{t}".encode()
        body += u32(len(name)) + name + u32(keys) + one
    return document() + SECTIONS_SIGNATURE + b"SYNC" + u32(1) + u32(len(body)) + bytes(body)


def peak_of_small_run():
    """VmPeak in bytes of a run of the small document with the editor shown."""
    with Session(content=orange_document(), files={"imgui.ini": INI}, env=ENV) as s:
        start_editor(s)
        time.sleep(1.0)
        with open(f"/proc/{s.proc.pid}/status") as f:
            peak = next(int(l.split()[1]) for l in f if l.startswith("VmPeak:")) * 1024
        s.key("Escape")
        s.wait_exit(timeout=10)
    return peak


def limited(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def refused(line, name):
    return line.startswith(f"Cannot read {name}: not enough memory for ")


def large_content(limit, large):
    with Session(content=large, files={"imgui.ini": INI}, env=ENV, preexec=limited(limit)) as s:
        s.wait_window()
        line = s.wait_for_line(lambda l: l.startswith("Cannot read content.dat"))
        check(refused(line, "content.dat"), f"the line: {line}")
        time.sleep(1.0)
        check(s.running(), f"the program ended with status {s.proc.returncode}")
        s.key("Escape")
        check(s.wait_exit(timeout=15) == 0, "did not end with status 0")


def large_load(limit, large):
    files = {"imgui.ini": INI, "large.demo": large}
    with Session(content=orange_document(), files=files, env=ENV, preexec=limited(limit)) as s:
        start_editor(s)
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")
        type_name(s, "large.demo")
        click(s, LOAD)
        line = s.wait_for_line(lambda l: l.startswith("Cannot read large.demo"), timeout=60)
        check(refused(line, "large.demo"), f"the line: {line}")
        check(s.running(), f"the program ended with status {s.proc.returncode}")
        check(s.wait_for_screen(shows_unsaved_mark), "the refused Load dropped the edit")
        s.key("Escape")
        status = s.wait_exit(timeout=15)
        time.sleep(0.3)
        check(status == 0, f"exit status {status}")
        s.wait_for_line(lambda l: l.startswith(f"Unsaved changes kept in {COPY} ("))
        with open(os.path.join(s.workdir, COPY), "rb") as f:
            check([e[2] for e in saved_events(f.read())] == ["untitled event"],
                  "the recovery copy lacks the edit")


def main():
    limit = peak_of_small_run() + HEADROOM
    large = large_document()
    large_content(limit, large)
    large_load(limit, large)


if __name__ == "__main__":
    run(main)
