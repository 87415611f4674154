"""Latency of following a shader file on disk, measured from outside: the
real program plays a content.dat of one effect whose program comes from
resources/hot.frag; the file is saved again and again as most editors save
(a new file renamed over the old one), each time with another colour on the
left half of the screen, and the time runs from just before the rename to
the first read of the screen that shows the new colour.

The screen is seen through one pixel on the left half, read through X every
2 ms (bench/startup.py's Pixel). The right half draws the beat, so it changes
every frame: reading it for a second gives the frame period the latency is
compared with (the target is the watcher's settle time plus a rebuild well
under 150 ms, plus one frame). Saves are 400 ms apart, the first two are not
counted (the first compile of a process is slower). Median, 90th
percentile and worst are printed; nothing is asserted.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/hot_reload.py [saves]
"""
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from docfile import VERTEX_SOURCE, document  # noqa: E402
from harness import BIN, SOURCE_DIR, start_xvfb  # noqa: E402
from startup import Pixel  # noqa: E402

WIDTH, HEIGHT = 1280, 720
WARM_SAVES = 2
PAUSE_SECONDS = 0.4
TIMEOUT_SECONDS = 5.0


def fragment(red, green, blue):
    return ("#version 150\nout vec4 colour;\nuniform float beat;\nuniform vec2 resolution;\n"
            "void main() {\n"
            f"  colour = gl_FragCoord.x < resolution.x / 2.0 ? vec4({red}, {green}, {blue}, 1.0)\n"
            "        : vec4(fract(beat * 4.0), 0.0, 0.0, 1.0);\n}\n")


def colour_of(index):
    """A colour per save, each unlike the one before; with the 8-bit value it
    shows as on screen."""
    level = 40 + (index * 37) % 200
    return (level / 255.0, 0.5, 1.0 - level / 255.0), (level, 128, 255 - level)


def workdir():
    directory = tempfile.mkdtemp(prefix="tarvik-hot-reload-")
    shutil.copytree(os.path.join(SOURCE_DIR, "resources"), os.path.join(directory, "resources"))
    source = fragment(1, 0, 0)
    with open(os.path.join(directory, "resources", "hot.frag"), "w") as f:
        f.write(source)
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\hot.frag", source)
    with open(os.path.join(directory, "content.dat"), "wb") as f:
        f.write(document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                         effects=[(2, [], [], 3, "hot", False)], shaders=[shader]))
    return directory


def save_by_rename(directory, source):
    path = os.path.join(directory, "resources", "hot.frag")
    with open(path + ".part", "w") as f:
        f.write(source)
    start = time.perf_counter()
    os.rename(path + ".part", path)
    return start


def near(a, b):
    return all(abs(x - y) <= 2 for x, y in zip(a, b))


def wait_for(pixel, colour, deadline):
    while time.perf_counter() < deadline:
        now = time.perf_counter()
        if near(pixel.read(), colour):
            return now
        time.sleep(max(0.0, 0.002 - (time.perf_counter() - now)))
    return None


def frame_period_ms(pixel, seconds=1.0):
    changes, last = 0, pixel.read()
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        colour = pixel.read()
        changes += colour != last
        last = colour
        time.sleep(0.001)
    return seconds * 1000 / max(changes, 1)


@contextlib.contextmanager
def playing(directory):
    """The program playing directory's content.dat on its own Xvfb, with a
    pixel watched at a quarter and at three quarters across the middle row;
    yields (left, right). Everything started, and the directory, goes away
    afterwards, whatever happened."""
    xvfb, display = start_xvfb(WIDTH, HEIGHT)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen([os.path.abspath(BIN)], cwd=directory, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    left = Pixel(display, WIDTH // 4, HEIGHT // 2)
    right = Pixel(display, 3 * WIDTH // 4, HEIGHT // 2)
    try:
        yield left, right
    finally:
        left.close()
        right.close()
        proc.terminate()
        proc.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(directory, ignore_errors=True)


def print_load():
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}, "
          f"{os.cpu_count()} cores, {WIDTH}x{HEIGHT}")


def main():
    saves = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    directory = workdir()
    latencies, missed = [], 0
    with playing(directory) as (left, right):
        if wait_for(left, (255, 0, 0), time.perf_counter() + 60) is None:
            sys.exit("the production never showed")
        for index in range(WARM_SAVES + saves):
            value, shown = colour_of(index)
            start = save_by_rename(directory, fragment(*value))
            seen = wait_for(left, shown, start + TIMEOUT_SECONDS)
            if seen is None:
                missed += 1
            elif index >= WARM_SAVES:
                latencies.append((seen - start) * 1000)
            time.sleep(PAUSE_SECONDS)
        # Measured once the beat clock runs steadily (it holds at start-up).
        period = frame_period_ms(right)
    ordered = sorted(latencies)
    print(f"rename to first frame showing the new picture: median "
          f"{statistics.median(ordered):.0f} ms, 90th percentile "
          f"{ordered[int(0.9 * (len(ordered) - 1))]:.0f} ms, worst {ordered[-1]:.0f} ms, best "
          f"{ordered[0]:.0f} ms over {len(ordered)} saves ({missed} not seen in "
          f"{TIMEOUT_SECONDS:.0f} s)")
    print(f"frame period {period:.1f} ms; target 150 ms + one frame = {150 + period:.0f} ms")
    print_load()


if __name__ == "__main__":
    main()
