"""The Viewport switch: ticked, the full-window production stops (the screen
outside the GUI shows the clear colour) and the production shows inside the
viewport window instead; hiding the editor brings the full-window production
back while the switch stays set; the window's close box brings it back too."""
from docfile import constant_colour_shader, single_shader_document
from editor_ui import (CLEAR_COLOUR, VIEWPORT_W, VIEWPORT_X, VIEWPORT_Y, click, imgui_ini, near,
                       outside_gui, show_editor, switch_box, viewport_image_centre)
from harness import Session, check, run

BLUE = (0, 128, 255)


def in_viewport(screen):
    return screen.pixel(*viewport_image_centre())


def viewport_only(shot):
    return near(outside_gui(shot), CLEAR_COLOUR) and near(in_viewport(shot), BLUE)


def production_only(shot):
    return near(outside_gui(shot), BLUE) and near(in_viewport(shot), BLUE)


def main():
    content = single_shader_document(constant_colour_shader(0.0, 128 / 255, 1.0))
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        show_editor(s, BLUE)

        click(s, *switch_box(1))
        check(s.wait_for_screen(viewport_only) is not None,
              "ticking Viewport did not move the production into the viewport window")

        s.ctrl_t()
        check(s.wait_for_screen(production_only) is not None,
              "hiding the editor did not bring the full-window production back")
        s.ctrl_t()
        check(s.wait_for_screen(viewport_only) is not None,
              "the viewport window did not come back with the editor")

        close_box = (VIEWPORT_X + VIEWPORT_W - 4 - 7, VIEWPORT_Y + 3 + 6)
        click(s, *close_box)
        shot = s.wait_for_screen(lambda sh: near(outside_gui(sh), BLUE))
        check(shot is not None, "closing the viewport window did not bring the production back")

        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
