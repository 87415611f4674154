"""Start-up time to the first presented frame, measured from outside: the real
program (the built-in production, and a content.dat of one shader) against a
bare SDL + GL window of the same size (build/bench/bare_window), launched by
turns into one Xvfb screen.

The first frame is seen through ONE screen pixel, read through X every 2 ms
(a 1 x 1 GetImage, far cheaper than a screenshot). Both programs open a
window without a background, so mapping it leaves the screen as it was; the
pixel changes only when the first swap puts a frame there. The pixel is the
screen's centre, where every program's first frame differs from the empty
screen: the bare window clears to orange, and tarvik's first frame is its
clear colour or the intro card (the production's first event starts a
quarter beat into the music). The colour first seen is printed, so a frame
that is not one of these shows up in the figures.

The time runs from just before the launch to the first poll that sees the
change. Runs are interleaved (A B, then B A) after one run of each that is
not counted (it fills Mesa's shader cache); the medians and their ratio are
printed. Nothing is asserted: the machine's load decides much of it, so
compare ratios within one run.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/startup.py [runs]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from docfile import constant_colour_shader, single_shader_document  # noqa: E402
from harness import BIN, SOURCE_DIR, start_xvfb  # noqa: E402

WIDTH, HEIGHT = 1280, 720
POLL_SECONDS = 0.002
TIMEOUT_SECONDS = 60.0
BARE_BIN = os.environ.get("TARVIK_BARE_BIN",
                          os.path.join(os.path.dirname(os.path.abspath(BIN)), "bench",
                                       "bare_window"))


class Pixel:
    """One screen pixel, read through its own X connection."""

    def __init__(self, display, x, y):
        from Xlib import X
        from Xlib import display as xdisplay
        self.format = X.ZPixmap
        self.display = xdisplay.Display(display)
        self.root = self.display.screen().root
        self.x, self.y = x, y

    def read(self):
        data = self.root.get_image(self.x, self.y, 1, 1, self.format, 0xFFFFFFFF).data
        return (data[2], data[1], data[0])

    def wait_change(self, before, deadline):
        """Polls every POLL_SECONDS until the pixel is not before; returns the
        colour and the time seen, or (None, None) past the deadline."""
        while True:
            now = time.perf_counter()
            colour = self.read()
            if colour != before:
                return colour, now
            if now > deadline:
                return None, None
            time.sleep(max(0.0, POLL_SECONDS - (time.perf_counter() - now)))

    def close(self):
        self.display.close()


class Program:
    def __init__(self, name, argv, workdir, env):
        self.name, self.argv, self.workdir, self.env = name, argv, workdir, env
        self.times, self.colours = [], set()

    def launch_once(self, pixel):
        empty = pixel.read()
        launched = time.perf_counter()
        proc = subprocess.Popen(self.argv, cwd=self.workdir, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        colour, seen = pixel.wait_change(empty, launched + TIMEOUT_SECONDS)
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        # The window is gone once the screen shows what it showed before.
        deadline = time.perf_counter() + 5
        while pixel.read() != empty and time.perf_counter() < deadline:
            time.sleep(0.01)
        if colour is None:
            return float("nan"), None
        return seen - launched, colour

    def measure(self, pixel):
        seconds, colour = self.launch_once(pixel)
        self.times.append(seconds)
        self.colours.add(colour)

    def median_ms(self):
        return statistics.median(self.times) * 1000

    def report(self):
        ms = [t * 1000 for t in self.times]
        print(f"{self.name}: median {self.median_ms():.0f} ms to the first frame "
              f"(min {min(ms):.0f}, max {max(ms):.0f}, {len(ms)} runs; "
              f"first colour seen {sorted(self.colours, key=str)})")


def workdir_with(content=None):
    workdir = tempfile.mkdtemp(prefix="tarvik-startup-")
    shutil.copytree(os.path.join(SOURCE_DIR, "resources"), os.path.join(workdir, "resources"))
    if content is not None:
        with open(os.path.join(workdir, "content.dat"), "wb") as f:
            f.write(content)
    return workdir


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    xvfb, display = start_xvfb(WIDTH, HEIGHT)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    builtin_dir = workdir_with()
    content_dir = workdir_with(single_shader_document(constant_colour_shader(0.2, 0.6, 0.4)))
    tarvik = os.path.abspath(BIN)
    bare = Program("bare SDL + GL window", [BARE_BIN], builtin_dir, env)
    programs = [
        Program("built-in production", [tarvik], builtin_dir, env),
        Program("content.dat, one shader", [tarvik], content_dir, env),
    ]
    pixel = Pixel(display, WIDTH // 2, HEIGHT // 2)
    try:
        for program in [bare, *programs]:
            program.launch_once(pixel)
        for run in range(runs):
            for program in programs:
                pair = [bare, program] if run % 2 == 0 else [program, bare]
                for each in pair:
                    each.measure(pixel)
    finally:
        pixel.close()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(builtin_dir, ignore_errors=True)
        shutil.rmtree(content_dir, ignore_errors=True)
    bare.report()
    for program in programs:
        program.report()
        print(f"  {program.name} / bare window: {program.median_ms() / bare.median_ms():.2f}")
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}, "
          f"{os.cpu_count()} cores, {WIDTH}x{HEIGHT}")


if __name__ == "__main__":
    main()
