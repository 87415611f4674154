"""Live coding's latency, measured from outside: in the real program's Shader
Editor (laid out as tests/e2e/test_shader_editor.py places it) the playing
program's text is replaced by typing, again and again, each time with
another colour, and the time runs from the last keystroke to the first read
of one screen pixel (bench/startup.py's Pixel, every 2 ms) that shows the new
colour. Every keystroke is an edit and a rebuild, so this is the cost of a
rebuild as a person typing meets it. Median and worst are printed; nothing
is asserted.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/shader_typing.py [runs]
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from docfile import constant_colour_shader, single_shader_document  # noqa: E402
from editor_ui import click, hold_key, near  # noqa: E402
from harness import Session  # noqa: E402
from startup import Pixel  # noqa: E402
from test_shader_editor import (BLUE, EDITOR_SPOT, FIRST_LINE, PRODUCTION_SPOT,  # noqa: E402
                                SHADER_EDITOR_SWITCH, SOURCE_FIELD, imgui_ini)

TIMEOUT_SECONDS = 10.0
COLOURS = [((0, 255, 0), "0.0, 1.0, 0.0"), ((255, 0, 255), "1.0, 0.0, 1.0")]


def wait_for(pixel, colour, deadline):
    while time.perf_counter() < deadline:
        now = time.perf_counter()
        if near(pixel.read(), colour):
            return now
        time.sleep(max(0.0, 0.002 - (time.perf_counter() - now)))
    return None


def open_shader_editor(s):
    s.wait_window()
    if s.wait_for_screen(lambda shot: near(shot.pixel(*EDITOR_SPOT), BLUE), timeout=60) is None:
        sys.exit("the production never showed")
    s.ctrl_t()
    time.sleep(1.0)
    click(s, *SHADER_EDITOR_SWITCH)
    if s.wait_for_screen(lambda shot: not near(shot.pixel(*EDITOR_SPOT), BLUE)) is None:
        sys.exit("the Shader Editor did not open")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    content = single_shader_document(constant_colour_shader(0.0, 128 / 255, 1.0))
    latencies, missed = [], 0
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        open_shader_editor(s)
        pixel = Pixel(s.display, *PRODUCTION_SPOT)
        try:
            for run in range(runs):
                shown, value = COLOURS[run % len(COLOURS)]
                click(s, *SOURCE_FIELD)
                hold_key(s, "ctrl", "a")
                s.xdotool("type", "--delay", "40", FIRST_LINE)
                hold_key(s, "Return")
                s.xdotool("type", "--delay", "40",
                          f"out vec4 c; void main() {{ c = vec4({value}, 1.0); }}")
                typed = time.perf_counter()
                seen = wait_for(pixel, shown, typed + TIMEOUT_SECONDS)
                if seen is None:
                    missed += 1
                else:
                    latencies.append((seen - typed) * 1000)
        finally:
            pixel.close()
        s.key("Escape")
        s.wait_exit(timeout=30)
    if latencies:
        print(f"last keystroke to the picture: median {statistics.median(latencies):.0f} ms, "
              f"worst {max(latencies):.0f} ms, best {min(latencies):.0f} ms over "
              f"{len(latencies)} runs ({missed} not seen in {TIMEOUT_SECONDS:.0f} s)")
    else:
        print(f"the picture never changed in {runs} runs")
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}, {os.cpu_count()} cores")


if __name__ == "__main__":
    main()
