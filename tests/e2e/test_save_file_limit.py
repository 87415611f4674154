"""A Save past the file-size limit (`ulimit -f`) is a write error like any
other, not the end of the program: one line says the file is too large, no
.tarvik-save-XXXXXX file is left beside the document, the document keeps
its old bytes, and the program goes on until it is quit as usual. (The
export under such a limit is checked in test_export.py.)"""
import contextlib
import os
import resource
import subprocess

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from harness import Session, check, run
from test_editor_events import INI, SAVE, click
from test_editor_recovery import quit_with_escape
from test_file_menu import start_editor

ORANGE = (255, 128, 0)


def large_document():
    image = subprocess.run(["/usr/bin/convert", "-size", "1024x1024", "plasma:", "png:-"],
                           capture_output=True, check=True).stdout
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 128 / 255, 0.0))
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [1], [], 3, "e2e", False)], shaders=[shader],
                    textures=[("resources\\plasma.png", image)])


@contextlib.contextmanager
def file_size_limit(size):
    """The limit for what starts meanwhile; Python itself ignores SIGXFSZ
    and the test writes nothing that large."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))


def main():
    content = large_document()
    session = Session(content=content, files={"imgui.ini": INI})
    with file_size_limit(len(content) // 2), session as s:
        start_editor(s, ORANGE)
        click(s, SAVE)
        line = s.wait_for_line(lambda l: "File too large" in l)
        check(line.startswith("Cannot write content.dat"), f"the line: {line}")
        check(s.running(), "the program ended at the failed Save")
        left = [n for n in os.listdir(s.workdir) if n.startswith(".tarvik-save")]
        check(left == [], f"the failed Save left {left}")
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            check(f.read() == content, "the failed Save changed the document")
        quit_with_escape(s)


if __name__ == "__main__":
    run(main)
