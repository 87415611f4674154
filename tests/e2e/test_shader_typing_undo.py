"""Typing into the shader text is an undo step of its own in the real
program. After "Add ShaderToy header", a typed line and a click outside the
text, Ctrl+Z takes back the line and Ctrl+Y puts it back, so a Save keeps
it; the next Ctrl+Z takes back the line again and the one after that the
header. An undo from outside followed by Ctrl+Z inside the text field never
cuts the real source. Each state is read from the document as Save writes it.

The Shader Editor window is placed by the seeded imgui.ini as in
test_shadertoy_header.py; the main window's Save button is left of it."""
import os
import time

from docfile import constant_colour_shader, saved_fragment, single_shader_document
from editor_ui import (MAIN_H, MAIN_TITLE, MAIN_W, MAIN_X, MAIN_Y, button_after_field, click,
                       hold_key, switch_box)
from harness import Session, check, run

EDITOR_X, EDITOR_Y, EDITOR_W, EDITOR_H = 700, 40, 560, 400
SECOND_ROW_Y = EDITOR_Y + 19 + 8 + 19 + 4 + 9
HEADER_BUTTON = (EDITOR_X + 8 + 121 + 8 + 36 + 8 + 36 + 8 + 148 // 2, SECOND_ROW_Y)
SOURCE_FIELD = (EDITOR_X + EDITOR_W // 2, EDITOR_Y + EDITOR_H - 60)
# Below both windows: no widget, so the text field lets go of the keyboard.
OUTSIDE = (400, 650)
FRAGMENT_PATH = "resources\\e2e.frag"
ORIGINAL = constant_colour_shader(0.0, 1.0, 0.0)
TYPED = "// typed by hand"


def imgui_ini():
    return (f"[Window][{MAIN_TITLE}]\nPos={MAIN_X},{MAIN_Y}\nSize={MAIN_W},{MAIN_H}\n"
            f"Collapsed=0\n\n"
            f"[Window][Shader Editor]\nPos={EDITOR_X},{EDITOR_Y}\nSize={EDITOR_W},{EDITOR_H}\n"
            f"Collapsed=0\n\n").encode()


def saved_source(s, what):
    """Presses the main window's Save and returns the program's fragment
    source from the file once it has changed."""
    path = os.path.join(s.workdir, "content.dat")
    before = open(path, "rb").read()
    click(s, *button_after_field(0))
    deadline = time.time() + 10
    while time.time() < deadline:
        data = open(path, "rb").read()
        if data != before:
            return saved_fragment(data, FRAGMENT_PATH)
        time.sleep(0.1)
    check(False, f"Save did not write content.dat {what}")
    return None


def outside_undo(s, key):
    hold_key(s, "ctrl", key)
    time.sleep(0.2)


def main():
    content = single_shader_document(ORIGINAL)
    header = None
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        time.sleep(0.5)
        s.ctrl_t()
        time.sleep(0.5)
        click(s, *switch_box(0))
        time.sleep(0.3)

        click(s, *HEADER_BUTTON)
        click(s, *SOURCE_FIELD)
        hold_key(s, "ctrl", "End")
        s.xdotool("type", "--delay", "40", TYPED)
        time.sleep(0.3)
        click(s, *OUTSIDE)

        outside_undo(s, "z")
        outside_undo(s, "y")
        typed = saved_source(s, "after Ctrl+Z, Ctrl+Y")
        check(typed.startswith("#version 150\n#extension GL_ARB_shader_bit_encoding"),
              f"the header is not in the saved source:\n{typed}")
        check(typed.endswith(ORIGINAL + TYPED), f"the typed line was lost:\n{typed}")
        header = typed[:-len(ORIGINAL + TYPED)]

        # Ctrl+Z outside takes back the line; Ctrl+Z inside the field then
        # has nothing of that text to take back.
        outside_undo(s, "z")
        click(s, *SOURCE_FIELD)
        hold_key(s, "ctrl", "End")
        hold_key(s, "ctrl", "z")
        click(s, *OUTSIDE)
        with_header = saved_source(s, "after an undo outside and one inside the field")
        check(with_header == header + ORIGINAL,
              f"the field's own undo changed the source:\n{with_header!r}")

        outside_undo(s, "z")
        check(saved_source(s, "after the last Ctrl+Z") == ORIGINAL,
              "the second Ctrl+Z did not take back the header")

        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
