"""A document named on the command line: `tarvik FILE` plays it in place of
content.dat, `tarvik --export OUT FILE` exports it, and a named file that
cannot be read (missing, damaged, larger than the memory budget) is one line
and status 1 rather than the built-in production. A name of any length is
taken whole: a document deep in directories, named by more than 260 bytes,
plays, Save in the editor writes it under that name, and a restart from it
plays what was saved. Without a name, a
content.dat past the budget is refused before it is read, and the built-in
production plays as for any content.dat that cannot be read."""
import os
import shutil
import subprocess
import tempfile
import time

import docfile
from exports import export_env, exported, rgb_frames, workdir
from harness import BIN, Session, check, run
from cards import scaled_card, wait_for_intro
from editor_ui import button_after_field, click, imgui_ini, show_editor

MINE = (51, 153, 102)
OTHER = (200, 40, 40)


def colour_document(colour):
    return docfile.single_shader_document(
        docfile.constant_colour_shader(*(c / 255 for c in colour)))


def near(pixel, want, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(pixel, want))


def named_document_plays():
    with Session(content=colour_document(OTHER), files={"mine.demo": colour_document(MINE)},
                 args=["mine.demo"]) as s:
        s.wait_window()
        shot = s.wait_for_screen(lambda sh: near(sh.pixel(9, 9), MINE), timeout=10)
        check(shot is not None, f"the screen shows {s.screenshot().pixel(9, 9)}, not {MINE}")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def shows_mine(s):
    shot = s.wait_for_screen(lambda sh: near(sh.pixel(9, 9), MINE), timeout=10)
    check(shot is not None, f"the screen shows {s.screenshot().pixel(9, 9)}, not {MINE}")


def long_name_saves_under_itself():
    home = tempfile.mkdtemp(prefix="tarvik-deep-")
    try:
        deep = os.path.join(home, *(c * 60 for c in "abcde"))
        os.makedirs(deep)
        name = os.path.join(deep, "mine.demo")
        check(len(name.encode()) > 300, f"the name is only {len(name)} bytes")
        with open(name, "wb") as f:
            f.write(colour_document(MINE))
        os.utime(name, (time.time() - 60,) * 2)
        before = os.stat(name).st_mtime_ns
        with Session(files={"imgui.ini": imgui_ini(viewport=False)}, args=[name]) as s:
            s.wait_window()
            shows_mine(s)
            show_editor(s, MINE)
            click(s, *button_after_field(0))
            deadline = time.time() + 5
            while time.time() < deadline and os.stat(name).st_mtime_ns == before:
                time.sleep(0.1)
            check(os.stat(name).st_mtime_ns != before, "Save did not write the long name")
            check(os.listdir(deep) == ["mine.demo"], f"the directory holds {os.listdir(deep)}")
            s.key("Escape")
            check(s.wait_exit(timeout=5) == 0, "did not end with status 0")
        with Session(args=[name]) as s:
            s.wait_window()
            shows_mine(s)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def unreadable_named_document_fails(files, env, reason):
    with Session(files=files, env=env, args=["mine.demo"]) as s:
        status = s.wait_exit(timeout=30)
        check(status == 1, f"{reason}: status {status}")
        lines = s.output()
        cannot = [l for l in lines if l.startswith("Cannot read mine.demo: ")]
        check(len(cannot) == 1 and reason in cannot[0], f"{reason}: output {lines}")


def content_past_the_budget_is_refused():
    # The budget still holds the built-in production, whose cards it charges.
    big = docfile.single_shader_document(docfile.constant_colour_shader(1, 0, 0),
                                         music=bytes(49 << 20))
    with Session(content=big, env={"TARVIK_MEMORY_BUDGET_MB": "48"}) as s:
        line = s.wait_for_line(lambda l: l.startswith("Cannot read content.dat"))
        check("more than the memory budget of 50331648 bytes" in line, f"line {line!r}")
        s.wait_window()
        wait_for_intro(s, scaled_card(s.width, s.height))
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def named_document_exports():
    work = workdir(colour_document(OTHER))
    with open(os.path.join(work, "mine.demo"), "wb") as f:
        f.write(colour_document(MINE))
    exported(work, "mine.mp4", "--size", "64x36", "--fps", "30", "--to", "1", "mine.demo")
    frames = rgb_frames(os.path.join(work, "mine.mp4"), 64, 36)
    check(frames and all(near(tuple(f[i:i + 3]), MINE, 6) for f in frames
                         for i in (0, len(f) // 6 * 3, len(f) - 3)),
          f"the export does not show the named document: {tuple(frames[0][:3])}")
    result = subprocess.run([os.path.abspath(BIN), "--export", "x.mp4", "--size", "64x36",
                             "missing.demo"], cwd=work, env=export_env(), capture_output=True,
                            text=True, timeout=60)
    check(result.returncode == 1 and result.stderr.strip().splitlines() ==
          ["tarvik: Cannot read missing.demo: No such file or directory"],
          f"a missing named document: {result.returncode} {result.stderr!r}")
    check(sorted(os.listdir(work)) == ["content.dat", "mine.demo", "mine.mp4"],
          f"left {os.listdir(work)}")


def main():
    named_document_plays()
    long_name_saves_under_itself()
    named_document_exports()
    unreadable_named_document_fails({}, {}, "No such file or directory")
    unreadable_named_document_fails({"mine.demo": b"\x05\x00"}, {}, "mine.demo")
    unreadable_named_document_fails({"mine.demo": colour_document(MINE)},
                                    {"TARVIK_MEMORY_BUDGET_MB": "0"}, "memory budget")
    content_past_the_budget_is_refused()


if __name__ == "__main__":
    run(main)
