"""Key presses shorter than a frame all count: in the real program's shader
editor over the built-in production at 1280 x 720, ten Return presses sent
back to back (each released about 10 ms after it went down) add ten line
feeds, and ten such BackSpaces then take them away again, as the saved
document shows."""
import os
import time

from editor_ui import button_after_field, click, switch_box
from harness import Session, check, run
from test_shader_editor import EDITOR_SPOT, SOURCE_FIELD, imgui_ini

FRAGMENT_PATH = b"resources\\bol.frag"
PATH_BLOCK = len(FRAGMENT_PATH).to_bytes(4, "little") + FRAGMENT_PATH
PRESSES = 10


def saved_fragment(data):
    at = data.find(PATH_BLOCK)
    check(at >= 0, "the saved document has no program at resources\\bol.frag")
    at += len(PATH_BLOCK)
    length = int.from_bytes(data[at:at + 4], "little")
    return data[at + 4:at + 4 + length].decode()


def save(session, path):
    previous = open(path, "rb").read() if os.path.exists(path) else None
    click(session, *button_after_field(0))
    deadline = time.time() + 10
    while time.time() < deadline and (not os.path.exists(path)
                                      or open(path, "rb").read() == previous):
        time.sleep(0.2)
    return saved_fragment(open(path, "rb").read())


def quick_presses(session, key):
    session.xdotool("key", "--delay", "20", *([key] * PRESSES))
    # Each press takes two frames on its way through; a loaded machine may
    # draw only a few frames a second.
    time.sleep(4.0)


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
        click(s, *SOURCE_FIELD)
        path = os.path.join(s.workdir, "untitled.demo")

        quick_presses(s, "Return")
        after_returns = save(s, path)
        added = after_returns.count("\n") - original.count("\n")
        check(added == PRESSES, f"{PRESSES} quick Return presses added {added} line feeds")
        check(len(after_returns) == len(original) + PRESSES, "Return added more than line feeds")

        click(s, *SOURCE_FIELD)
        quick_presses(s, "BackSpace")
        after_backspaces = save(s, path)
        removed = len(after_returns) - len(after_backspaces)
        check(removed == PRESSES, f"{PRESSES} quick BackSpace presses erased {removed} characters")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
