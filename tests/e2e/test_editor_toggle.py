"""Ctrl+T shows and hides the editor on the release of T; T alone, or Ctrl
alone, changes nothing. Shown for the first time, the editor is the main
window and the main menu bar and nothing else. The production is one flat
colour, so anything else on the screen is the editor."""
import time

from docfile import constant_colour_shader, single_shader_document
from editor_ui import MAIN_H, MAIN_W, MAIN_X, MAIN_Y, imgui_ini
from harness import Session, check, run

FLAT = (0, 128, 255)
MENU_BAR_HEIGHT = 19


def foreign_pixels(screen, step=8):
    return [(x, y) for y in range(0, screen.height, step) for x in range(0, screen.width, step)
            if screen.pixel(x, y) != FLAT]


def in_main_window(x, y):
    return MAIN_X <= x < MAIN_X + MAIN_W and MAIN_Y <= y < MAIN_Y + MAIN_H


def main():
    content = single_shader_document(constant_colour_shader(0.0, 128 / 255, 1.0))
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: not foreign_pixels(shot)) is not None,
              "the screen is not the flat production")

        s.key("t")
        s.key("ctrl")
        time.sleep(0.4)
        check(not foreign_pixels(s.screenshot()), "T or Ctrl alone changed the screen")

        s.keydown("ctrl")
        s.keydown("t")
        time.sleep(0.4)
        check(not foreign_pixels(s.screenshot()), "the editor appeared before T was released")
        s.keyup("t")
        s.keyup("ctrl")
        time.sleep(0.4)
        shot = s.screenshot()
        foreign = foreign_pixels(shot, step=4)
        check(any(in_main_window(x, y) for x, y in foreign), "Ctrl+T did not show the main window")
        check(any(y < MENU_BAR_HEIGHT for x, y in foreign), "Ctrl+T did not show the menu bar")
        check(all(shot.pixel(x, 2) != FLAT for x in range(0, shot.width, 16)),
              "the menu bar does not span the screen")
        stray = [(x, y) for x, y in foreign if y >= MENU_BAR_HEIGHT and not in_main_window(x, y)]
        check(not stray, f"something besides the main window and the menu bar shows: {stray[:5]}")

        s.ctrl_t()
        time.sleep(0.4)
        check(not foreign_pixels(s.screenshot()), "a second Ctrl+T did not hide the editor")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
