"""Deleted images kept for undo stay inside the memory budget: with
TARVIK_MEMORY_BUDGET_MB=24, load a 6 MB image through the Texture Manager
and delete it, again and again. Each deletion is an undo step holding the
image file, so without a cap the process grows by the image every cycle.
After a few cycles fill the history, the growth per cycle (a line fitted
through the resident size after each cycle) stays well under one image; no
line says anything went wrong, and Ctrl+Z still brings back the image deleted
last. What the history counts against the budget is checked exactly by the
unit tests; this one only has to show growth of an image per cycle."""
import os
import struct
import time
import zlib

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import hold_key, near
from harness import EXACT_RESIDENT_ENV, Session, check, resident_mb, run, slope
from managers_ui import TEXTURES_X, TEXTURES_Y, Editor, imgui_ini

ORANGE = (255, 128, 0)
IMAGE = (200, 60, 60)  # the same either way round, as thumbnails swap channels
SIDE = 1500            # 1500 x 1500 RGB stored uncompressed: 6.4 MB of file
BUDGET_MB = "24"
WARM_UP = 2
MEASURED = 4
IMAGE_MB = SIDE * SIDE * 3 / 2**20


def stored_png():
    """A PNG whose file is as large as its pixels (deflate's stored blocks)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = (b"\0" + bytes(IMAGE) * SIDE) * SIDE
    header = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))


def shows_image(screen):
    """Whether the Texture Manager's inspector shows the image's thumbnail."""
    return any(near(screen.pixel(x, y), IMAGE, tolerance=16)
               for y in range(TEXTURES_Y + 60, TEXTURES_Y + 300, 6)
               for x in range(TEXTURES_X + 320, TEXTURES_X + 500, 6))


def main():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 128 / 255, 0.0))
    content = document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                       effects=[(2, [], [], 3, "e2e", False)], shaders=[shader])
    with Session(content=content, files={"imgui.ini": imgui_ini()},
                 env={"TARVIK_MEMORY_BUDGET_MB": BUDGET_MB, **EXACT_RESIDENT_ENV}) as s:
        with open(os.path.join(s.workdir, "resources", "big.png"), "wb") as f:
            f.write(stored_png())
        s.wait_window()
        check(s.wait_for_screen(lambda shot: near(shot.pixel(640, 400), ORANGE)) is not None,
              "the production never showed")
        s.ctrl_t()
        check(s.wait_for_screen(lambda shot: not near(shot.pixel(640, 60), ORANGE)) is not None,
              "Ctrl+T did not show the editor")
        time.sleep(0.3)
        editor = Editor(s)
        editor.switch(3)
        time.sleep(0.3)

        sizes = []
        for cycle in range(WARM_UP + MEASURED):
            editor.load_image("big.png")
            shown = s.wait_for_screen(shows_image, timeout=20)
            if shown is None:
                s.screenshot().save_png("/tmp/tarvik-undo-memory.png")
            check(shown is not None,
                  f"cycle {cycle}: the loaded image did not show")
            editor.delete_texture()
            check(s.wait_for_screen(lambda screen: not shows_image(screen)) is not None,
                  f"cycle {cycle}: Delete left the image shown")
            time.sleep(0.3)
            sizes.append(resident_mb(s.proc.pid))
        print("VmRSS after each cycle (MB): " + " ".join(f"{v:.0f}" for v in sizes))
        growth = slope(sizes[WARM_UP:])
        print(f"growth per cycle once the history is full: {growth:.1f} MB "
              f"(the image file is {IMAGE_MB:.0f} MB)")
        check(growth < IMAGE_MB / 4, f"the process grows by {growth:.1f} MB per cycle")

        hold_key(s, "ctrl", "z")
        check(s.wait_for_screen(shows_image) is not None,
              "Ctrl+Z did not bring back the image deleted last")
        check(s.running(), "the program stopped")
        complaints = [line for line in s.output() if "Cannot" in line]
        check(not complaints, f"lines about a failure: {complaints}")


if __name__ == "__main__":
    run(main)
