"""Key presses shorter than a frame all count: in the real program's shader
editor over the built-in production at 1280 x 720, ten Return presses sent
back to back (each released about 10 ms after it went down) add ten line
feeds at the end of the text, and ten such BackSpaces take them away again,
as the saved document shows.

A stray "x" typed after the last brace makes the rebuilds print compile logs
(each one is an edit and a rebuild), so the test knows when the program has
taken all the presses, however slowly a loaded machine draws its frames:
when the logs stop coming."""
import os
import time

from docfile import saved_fragment
from editor_ui import button_after_field, click, hold_key, switch_box
from harness import Session, check, run
from test_shader_editor import EDITOR_SPOT, SOURCE_FIELD, imgui_ini

FRAGMENT_PATH = "resources\\bol.frag"
PRESSES = 10


def save(session, path):
    previous = open(path, "rb").read() if os.path.exists(path) else None
    click(session, *button_after_field(0))
    deadline = time.time() + 10
    while time.time() < deadline and (not os.path.exists(path)
                                      or open(path, "rb").read() == previous):
        time.sleep(0.2)
    return saved_fragment(open(path, "rb").read(), FRAGMENT_PATH)


def error_lines(session):
    return sum(1 for line in session.output() if "error" in line.lower())


def wait_for_error_lines(session, count, timeout=60.0, quiet=None):
    """Until count lines name an error, or (with quiet) until none has come
    for quiet seconds: a rebuild prints its log only when it differs from the
    last one printed, so not every press adds lines."""
    deadline = time.time() + timeout
    seen, since = error_lines(session), time.time()
    while time.time() < deadline and error_lines(session) < count:
        if error_lines(session) != seen:
            seen, since = error_lines(session), time.time()
        elif quiet is not None and time.time() - since >= quiet:
            return
        time.sleep(0.2)


def to_end_of_text(session):
    click(session, *SOURCE_FIELD)
    hold_key(session, "ctrl", "End")


def main():
    with Session(files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        original = open(os.path.join(s.workdir, "resources", "bol.frag")).read()
        s.ctrl_t()
        time.sleep(0.5)
        before = s.screenshot().pixel(*EDITOR_SPOT)
        click(s, *switch_box(0))
        check(s.wait_for_screen(lambda shot: shot.pixel(*EDITOR_SPOT) != before) is not None,
              "the switch did not open the Shader Editor window")
        # A window settles its layout in the frames after it opens; on a
        # loaded machine the first click may land before the text field is
        # there, and the x then goes nowhere, so it is typed again.
        for _ in range(3):
            time.sleep(0.5)
            to_end_of_text(s)
            s.xdotool("type", "x")
            wait_for_error_lines(s, 1, timeout=20.0)
            if error_lines(s) > 0:
                break
        time.sleep(1.0)
        per_rebuild = error_lines(s)
        check(per_rebuild > 0, "a stray x did not make the rebuild print its log")
        path = os.path.join(s.workdir, "untitled.demo")

        s.xdotool("key", "--delay", "20", *(["Return"] * PRESSES))
        wait_for_error_lines(s, per_rebuild * (1 + PRESSES), quiet=5.0)
        after_returns = save(s, path)
        added = after_returns.count("\n") - original.count("\n")
        check(added == PRESSES, f"{PRESSES} quick Return presses added {added} line feeds")
        check(after_returns == original + "x" + "\n" * PRESSES,
              "the presses did not land at the end of the text")

        to_end_of_text(s)
        s.xdotool("key", "--delay", "20", *(["BackSpace"] * PRESSES))
        wait_for_error_lines(s, per_rebuild * (1 + 2 * PRESSES), quiet=5.0)
        after_backspaces = save(s, path)
        removed = len(after_returns) - len(after_backspaces)
        check(removed == PRESSES, f"{PRESSES} quick BackSpace presses erased {removed} characters")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
