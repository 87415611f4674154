"""Loading a document again and again from the editor keeps the process's
memory flat: each Load destroys the document it replaces, its 1024 x 1024
image (4 MiB decoded) and its GL objects included. The growth is measured
as the slope of the resident size over many Loads, each confirmed by the
program's own "Loaded" line, after a warm-up that lets the allocators and
the driver reach their working sizes; a leak of anything near one image per
Load stands far above the bound. That the GL side deletes every object it
made is the gl tests' exact check; this one only has to show such a leak."""
import subprocess
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import button_after_field, click, imgui_ini, show_editor
from harness import EXACT_RESIDENT_ENV, Session, check, resident_mb, run, slope

ORANGE = (255, 128, 0)
LOAD = 1
WARM_UP = 2
MEASURED = 6
IMAGE_MB = 1024 * 1024 * 4 / 2 ** 20
BOUND_MB = IMAGE_MB / 4


def big_png():
    # Seeded, so every run loads the same picture.
    return subprocess.run(["/usr/bin/convert", "-seed", "26", "-size", "1024x1024", "plasma:",
                           "png:-"], capture_output=True, check=True).stdout


def main():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 128 / 255, 0.0))
    content = document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                       effects=[(2, [1], [], 3, "e2e", False)], shaders=[shader],
                       textures=[("resources\\big.png", big_png())])
    with Session(content=content, files={"imgui.ini": imgui_ini(viewport=False)},
                 env=EXACT_RESIDENT_ENV) as s:
        s.wait_window()
        show_editor(s, ORANGE)

        def loads_done():
            return sum(1 for line in s.output() if line.startswith("Loaded "))

        def load():
            done = loads_done()
            click(s, *button_after_field(LOAD))
            s.wait_for_line(lambda _: loads_done() > done, timeout=30)
            # A few frames, so the replaced document has gone with its frame.
            time.sleep(0.3)

        for _ in range(WARM_UP):
            load()
        samples = []
        for _ in range(MEASURED):
            load()
            samples.append(resident_mb(s.proc.pid))
        growth = slope(samples)
        print(f"VmRSS over {MEASURED} Loads: {samples[0]:.1f} to {samples[-1]:.1f} MB, "
              f"{growth:.2f} MB per Load (an image is {IMAGE_MB:.0f} MB)")
        check(s.running(), "the program stopped")
        check(growth < BOUND_MB, f"each Load grows the process by {growth:.2f} MB")


if __name__ == "__main__":
    run(main)
