"""Live coding in the real program: Ctrl+T, the main window's "Shader Editor"
switch, then the text of the playing event's program replaced by typing; the
full-window picture turns to the new colour, and a typo on the way never
blanks it. How soon after the last keystroke is bench/shader_typing.py's
figure; here it only has to happen.

Layout of the default font and style: 7 pixels per character, frames 19
high, items 8 apart across and 4 down, window padding 8, title bar 19. The
frame-rate text before the switches is 46 characters wide below 1000 frames
per second, so the switches stay put."""
import struct
import subprocess
import time

from docfile import constant_colour_shader, single_shader_document
from editor_ui import (MAIN_H, MAIN_TITLE, MAIN_W, MAIN_X, MAIN_Y, click, hold_key, near,
                       switch_box)
from harness import Session, check, run

BLUE = (0, 128, 255)
GREEN = (0, 255, 0)

EDITOR_X, EDITOR_Y, EDITOR_W, EDITOR_H = 940, 40, 320, 500
SHADER_EDITOR_SWITCH = switch_box(0)
# Below the picker, the buttons and the 64-pixel "Errors" panel: the text.
SOURCE_FIELD = (EDITOR_X + EDITOR_W // 2, EDITOR_Y + EDITOR_H - 60)
# Outside every window: the production itself.
PRODUCTION_SPOT = (500, 600)
EDITOR_SPOT = (EDITOR_X + EDITOR_W // 2, EDITOR_Y + 200)

FIRST_LINE = "#version 150"
# Typed on the second line; a prefix that stops short of the last brace does
# not compile, so the picture may only ever be blue or green.
SECOND_LINE = "out vec4 c; void main() { c = vec4(0.0, 1.0, 0.0, 1.0); }"


def imgui_ini():
    return (f"[Window][{MAIN_TITLE}]\nPos={MAIN_X},{MAIN_Y}\nSize={MAIN_W},{MAIN_H}\n"
            f"Collapsed=0\n\n"
            f"[Window][Shader Editor]\nPos={EDITOR_X},{EDITOR_Y}\nSize={EDITOR_W},{EDITOR_H}\n"
            f"Collapsed=0\n\n").encode()


def pixel_now(session, x, y):
    """One pixel read straight from xwd's output: a full screenshot through
    ImageMagick takes most of a second on a loaded machine, which would hide
    how fast the picture changed."""
    data = subprocess.run(["xwd", "-root", "-silent", "-display", session.display],
                          capture_output=True, check=True, timeout=30).stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits_per_pixel, bytes_per_line = (fields[0], fields[7], fields[11],
                                                               fields[12])
    masks, colours = fields[14:17], fields[19]
    size = bits_per_pixel // 8
    at = header_size + colours * 12 + y * bytes_per_line + x * size
    value = int.from_bytes(data[at:at + size], "little" if byte_order == 0 else "big")
    return tuple((value & mask) >> ((mask & -mask).bit_length() - 1) for mask in masks)


def seconds_until(session, colour, start, timeout=30.0):
    """Seconds from start to the first read that showed colour at the
    production spot (each read is timed from when it began), or None."""
    while time.time() - start < timeout:
        began = time.time()
        if near(pixel_now(session, *PRODUCTION_SPOT), colour):
            return began - start
        time.sleep(0.02)
    return None


def main():
    content = single_shader_document(constant_colour_shader(0.0, 128 / 255, 1.0))
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: near(shot.pixel(*EDITOR_SPOT), BLUE)) is not None,
              "the production never showed")
        s.ctrl_t()
        check(s.wait_for_screen(lambda shot: not near(shot.pixel(MAIN_X + 100, MAIN_Y + 200),
                                                      BLUE)) is not None,
              "Ctrl+T did not show the editor")
        time.sleep(0.3)

        click(s, *SHADER_EDITOR_SWITCH)
        check(s.wait_for_screen(lambda shot: not near(shot.pixel(*EDITOR_SPOT), BLUE))
              is not None, "the switch did not open the Shader Editor window")

        check(pixel_now(s, *PRODUCTION_SPOT) == s.screenshot().pixel(*PRODUCTION_SPOT),
              "the quick pixel read disagrees with the screenshot")

        click(s, *SOURCE_FIELD)
        hold_key(s, "ctrl", "a")
        s.xdotool("type", "--delay", "40", FIRST_LINE)
        hold_key(s, "Return")
        check(near(pixel_now(s, *PRODUCTION_SPOT), BLUE),
              "a text that does not compile changed the picture")
        s.xdotool("type", "--delay", "40", SECOND_LINE)
        elapsed = seconds_until(s, GREEN, time.time())
        check(elapsed is not None, "the picture never turned to the typed colour")
        print(f"the picture changed {elapsed:.2f} s after the last keystroke")

        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
