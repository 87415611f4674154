""""Remove effect" on the effect the only event plays, in the real program:
the picture turns to the clear colour at once, Ctrl+Z brings the effect
back on screen and Ctrl+Y takes it away again; saved and started again, the
document shows what the live picture showed after the remove.

Windows are placed by managers_ui's imgui.ini. The played effect has no
inputs, so its inspector ends with the input-effect combo row, a separator
and "Remove effect"."""
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import CLEAR_COLOUR, hold_key, near
from harness import Session, check, run
from managers_ui import Editor, imgui_ini

COLOUR = (51, 230, 77)
SPOT = (640, 400)
REMOVE_BUTTON = (Editor.INSPECTOR_X + 50, Editor.TOP + 115 + 23 + 4 + 17 + 23 + 4 + 9)


def start_document():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\solid.frag",
              constant_colour_shader(0.2, 0.9, 0.3))
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [], [], 3, "played", False)], shaders=[shader])


def picture_shows(s, colour, what):
    """Hides the editor, waits for colour at the spot, shows the editor again."""
    s.ctrl_t()
    shot = s.wait_for_screen(lambda shot: near(shot.pixel(*SPOT), colour))
    check(shot is not None, f"{what}: the picture shows {s.screenshot().pixel(*SPOT)}")
    s.ctrl_t()
    time.sleep(0.5)
    return shot.pixel(*SPOT)


def main():
    with Session(content=start_document(), files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: near(shot.pixel(*SPOT), COLOUR)) is not None,
              "the production never showed")
        editor = Editor(s)
        s.ctrl_t()
        time.sleep(0.5)
        editor.switch(2)
        editor.select_effect(0)
        editor.click(*REMOVE_BUTTON)
        live = picture_shows(s, CLEAR_COLOUR, "after Remove effect")
        hold_key(s, "ctrl", "z")
        picture_shows(s, COLOUR, "after Ctrl+Z")
        hold_key(s, "ctrl", "y")
        picture_shows(s, CLEAR_COLOUR, "after Ctrl+Y")
        saved = editor.save("content.dat")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")

    with Session(content=saved) as s:
        s.wait_window()
        shot = s.wait_for_screen(lambda shot: near(shot.pixel(*SPOT), live))
        check(shot is not None,
              f"started from the saved file, the picture shows {s.screenshot().pixel(*SPOT)}, "
              f"not {live} as before the restart")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "the second run did not end with status 0")


if __name__ == "__main__":
    run(main)
