"""Start-up time of the real program: from launch to the first presented frame
(the first screenshot that shows the frame loop's clear colour or anything
else than the empty black screen), for the built-in production and for a small
content.dat. Screenshots are polled, so the figure is good to about the time
one takes (~30 ms). Median of several runs; nothing is asserted. Mesa's
shader cache decides most of it: run once with MESA_SHADER_CACHE_DISABLE=true
to see the cost of compiling every shader from scratch.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/startup.py [runs]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from docfile import constant_colour_shader, single_shader_document  # noqa: E402
from harness import Session  # noqa: E402


def first_frame_seconds(**session_args):
    with Session(**session_args) as s:
        launched = time.time()
        shot = s.wait_for_screen(lambda sh: sh.pixel(sh.width // 2, sh.height // 2) != (0, 0, 0),
                                 timeout=60, interval=0.0)
        seconds = time.time() - launched
        s.key("Escape")
        s.wait_exit(timeout=5)
        return seconds if shot else float("nan")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    cases = {
        "built-in production": {},
        "content.dat, one shader": {
            "content": single_shader_document(constant_colour_shader(0.2, 0.6, 0.4))},
    }
    for name, args in cases.items():
        times = [first_frame_seconds(**args) for _ in range(runs)]
        print(f"{name}: median {statistics.median(times) * 1000:.0f} ms to the first frame "
              f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f}, {runs} runs)")


if __name__ == "__main__":
    main()
