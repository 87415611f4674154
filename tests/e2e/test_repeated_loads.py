"""Loading a document again and again from the editor keeps the process's
memory flat: each Load destroys the document it replaces, its 2048 x 2048
image (16 MiB decoded) and its GL objects included."""
import subprocess
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import button_after_field, click, imgui_ini, show_editor
from harness import Session, check, run

ORANGE = (255, 128, 0)
LOAD = 1
LOADS = 30


def big_png():
    return subprocess.run(["/usr/bin/convert", "-size", "2048x2048", "plasma:", "png:-"],
                          capture_output=True, check=True).stdout


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 128 / 255, 0.0))
    content = document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                       effects=[(2, [1], [], 3, "e2e", False)], shaders=[shader],
                       textures=[("resources\\big.png", big_png())])
    with Session(content=content, files={"imgui.ini": imgui_ini(viewport=False)}) as s:
        s.wait_window()
        show_editor(s, ORANGE)

        def load():
            click(s, *button_after_field(LOAD))

        load()
        time.sleep(1.0)
        start = resident_mb(s.proc.pid)
        for _ in range(LOADS - 1):
            load()
            time.sleep(0.3)
        time.sleep(1.0)
        end = resident_mb(s.proc.pid)
        print(f"VmRSS after the first Load {start:.1f} MB, after {LOADS} Loads {end:.1f} MB")
        check(s.running(), "the program stopped")
        check(end - start < 48, f"{LOADS} Loads grew the process by {end - start:.1f} MB")


if __name__ == "__main__":
    run(main)
