"""A fragment source far longer than any fixed text buffer (450 KB) is edited
in the real program's shader editor (one character typed) and the document
is saved: the saved source is the whole text with that one character in it,
its main() at the end included."""
import os
import time

from docfile import saved_fragment, single_shader_document
from editor_ui import button_after_field, click, near, switch_box
from harness import Session, check, run
from test_shader_editor import BLUE, EDITOR_SPOT, SOURCE_FIELD, imgui_ini

# Comments may come before #version; the program compiles to a blue picture.
PADDING_LINE = "// padding so that the source runs far past any fixed text buffer\n"
MAIN = ("#version 150\nout vec4 c;\n"
        "void main() { c = vec4(0.0, 128.0 / 255.0, 1.0, 1.0); }\n")
SOURCE = PADDING_LINE * (450000 // len(PADDING_LINE)) + MAIN
FRAGMENT_PATH = "resources\\e2e.frag"


def one_character_added(before, after):
    """The character after holds that before lacks, when it differs by one."""
    if len(after) != len(before) + 1:
        return None
    i = next((i for i, (a, b) in enumerate(zip(before, after)) if a != b), len(before))
    return after[i] if after[:i] + after[i + 1:] == before else None


def main():
    check(len(SOURCE) >= 450000, "the test source is too short")
    content = single_shader_document(SOURCE)
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: near(shot.pixel(*EDITOR_SPOT), BLUE), timeout=20)
              is not None, "the production never showed")
        s.ctrl_t()
        time.sleep(0.5)
        click(s, *switch_box(0))
        check(s.wait_for_screen(lambda shot: not near(shot.pixel(*EDITOR_SPOT), BLUE))
              is not None, "the switch did not open the Shader Editor window")
        click(s, *SOURCE_FIELD)
        s.xdotool("type", "--delay", "40", "x")
        time.sleep(0.5)

        path = os.path.join(s.workdir, "content.dat")
        click(s, *button_after_field(0))
        deadline = time.time() + 10
        while time.time() < deadline and open(path, "rb").read() == content:
            time.sleep(0.2)
        saved = saved_fragment(open(path, "rb").read(), FRAGMENT_PATH)
        check(saved.endswith(MAIN), f"the saved source ends {saved[-80:]!r}")
        added = one_character_added(SOURCE, saved)
        check(added == "x", f"saved {len(saved)} bytes of a {len(SOURCE)}-byte source "
                            "that had one character typed into it")
        print(f"saved a {len(saved)}-byte source whole")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
