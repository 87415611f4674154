"""An image deleted while its thumbnail shows. The Texture Manager shows the
picked image and the Effect Manager lists it as the played effect's input;
Delete, Ctrl+Z and Ctrl+Y (which act at the end of a GUI frame, after the
thumbnails of that frame were queued) and a Load from the File menu (which
replaces the document after the windows drew theirs) take the image's
texture away while the frame's draw list still names it. The program must
draw those frames from textures that still exist, show the image again
after an undo and after the Load, and end cleanly.

scripts/test runs this again with the AddressSanitizer build of the program
(TARVIK_ASAN_PRELOAD names what to preload before it), and then its standard
error must hold no sanitizer report."""
import os
import time

from docfile import VERTEX_SOURCE, document
from editor_ui import hold_key
from harness import Session, check, run
from managers_ui import TEXTURES_X, TEXTURES_Y, Editor, imgui_ini, png

IMAGE = (255, 200, 40)
SHADER = """#version 150
out vec4 colour;
uniform sampler2D tex;
void main() { colour = vec4(texture(tex, vec2(0.5)).gba, 1.0); }
"""
# Inside the Texture Manager's thumbnail of the picked image.
THUMBNAIL = (TEXTURES_X + 8 + 300 + 8 + 8 + 40, TEXTURES_Y + 27 + 2 * 23 + 8 + 2 * 21 + 40)


def sanitizer_env():
    preload = os.environ.get("TARVIK_ASAN_PRELOAD")
    if not preload:
        return {}
    return {"LD_PRELOAD": preload, "ASAN_OPTIONS": "detect_leaks=1",
            "LSAN_OPTIONS": "suppressions=" + os.path.join(os.environ["TARVIK_SOURCE_DIR"],
                                                           "scripts", "lsan.supp"),
            "UBSAN_OPTIONS": "print_stacktrace=1", "MESA_SHADER_CACHE_DISABLE": "true"}


def start_document():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\sampled.frag", SHADER)
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [1], [], 3, "played", False)], shaders=[shader],
                    textures=[("resources\\image.png", png(8, 8, IMAGE))])


def thumbnail(s):
    return s.screenshot().pixel(*THUMBNAIL)


def main():
    with Session(content=start_document(), files={"imgui.ini": imgui_ini()},
                 env=sanitizer_env()) as s:
        s.wait_window(timeout=120)
        editor = Editor(s)
        time.sleep(2.0)
        s.ctrl_t()
        time.sleep(1.0)
        editor.switch(3)
        editor.switch(2)
        editor.select_effect(0)
        time.sleep(1.0)
        shown = thumbnail(s)
        check(shown != thumbnail_background(s), f"no thumbnail shows: {shown}")

        editor.delete_texture()
        time.sleep(0.5)
        check(thumbnail(s) != shown, "the deleted image's thumbnail still shows")
        for _ in range(3):
            hold_key(s, "ctrl", "z")
            check(s.wait_for_screen(lambda shot: shot.pixel(*THUMBNAIL) == shown, timeout=20)
                  is not None, "Ctrl+Z did not bring the thumbnail back")
            hold_key(s, "ctrl", "y")
            check(s.wait_for_screen(lambda shot: shot.pixel(*THUMBNAIL) != shown, timeout=20)
                  is not None, "Ctrl+Y did not take the thumbnail away")
        hold_key(s, "ctrl", "z")
        check(s.wait_for_screen(lambda shot: shot.pixel(*THUMBNAIL) == shown, timeout=20)
              is not None, "the last Ctrl+Z did not bring the thumbnail back")

        # File, then Load, from the main menu bar, with the thumbnail showing.
        editor.click(28 * 7 + 8 + 8 + 14, 9)
        editor.click(28 * 7 + 8 + 8 + 14, 19 + 4 + 17 + 9)
        s.wait_for_line(lambda line: line.startswith("Loaded content.dat"), timeout=60)
        check(s.wait_for_screen(lambda shot: shot.pixel(*THUMBNAIL) == shown, timeout=20)
              is not None, "after the Load the image's thumbnail does not show")

        s.key("Escape")
        status = s.wait_exit(timeout=120)
        report = [line for line in s.stderr_lines if "Sanitizer" in line or "runtime error" in line]
        check(not report, "sanitizer report:\n" + "\n".join(s.stderr_lines[-60:]))
        check(status == 0, f"the program ended with {status}")


def thumbnail_background(s):
    return s.screenshot().pixel(THUMBNAIL[0], THUMBNAIL[1] - 60)


if __name__ == "__main__":
    run(main)
