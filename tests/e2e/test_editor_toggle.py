"""Ctrl+T shows and hides the editor on the release of T; T alone, or Ctrl
alone, changes nothing. The production is one flat colour, so anything else
on the screen is the editor."""
import time

from docfile import constant_colour_shader, single_shader_document
from harness import Session, check, run

FLAT = (0, 128, 255)


def foreign_pixels(screen):
    return sum(1 for colour in screen.distinct_colours(step=8) if colour != FLAT)


def main():
    content = single_shader_document(constant_colour_shader(0.0, 128 / 255, 1.0))
    with Session(content=content) as s:
        s.wait_window()
        time.sleep(0.5)
        check(foreign_pixels(s.screenshot()) == 0, "the screen is not the flat production")

        s.key("t")
        s.key("ctrl")
        time.sleep(0.4)
        check(foreign_pixels(s.screenshot()) == 0, "T or Ctrl alone changed the screen")

        s.keydown("ctrl")
        s.keydown("t")
        time.sleep(0.4)
        check(foreign_pixels(s.screenshot()) == 0, "the editor appeared before T was released")
        s.keyup("t")
        s.keyup("ctrl")
        time.sleep(0.4)
        check(foreign_pixels(s.screenshot()) > 0, "Ctrl+T did not show the editor")

        s.ctrl_t()
        time.sleep(0.4)
        check(foreign_pixels(s.screenshot()) == 0, "a second Ctrl+T did not hide the editor")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
