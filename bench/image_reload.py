"""The longest frame gap while a followed image is replaced by a large one,
measured from outside: the real program plays a content.dat of one effect
whose left half moves with the beat (so every frame changes it) and whose
right half shows the texture's image. The image file (white) is replaced by
an N x N PNG of another colour, renamed into place; the left half is read
through X every millisecond from the rename until the right half shows the
new colour, and the longest time the left half stood still is the longest
frame gap the reload caused (decode, upload and swap), next to the frame
period measured before the reload. Several reloads alternate two colours;
nothing is asserted.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/image_reload.py [side] [reloads]
"""
import os
import struct
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from docfile import VERTEX_SOURCE, document  # noqa: E402
from hot_reload import frame_period_ms, near, playing, print_load  # noqa: E402

TIMEOUT_SECONDS = 60.0
FRAGMENT = ("#version 150\nout vec4 colour;\nuniform sampler2D tex;\nuniform vec2 resolution;\n"
            "uniform float beat;\nvoid main() {\n"
            "  colour = gl_FragCoord.x < resolution.x / 2.0 ? vec4(fract(beat * 4.0), 0.0, 0.0, 1.0)\n"
            "                                              : texture(tex, vec2(0.5)).abgr;\n}\n")


def png(side, rgb):
    """An RGB PNG of one colour, compressed row by row."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    packer = zlib.compressobj(9)
    row = b"\x00" + bytes(rgb) * side
    body = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body)
            + chunk(b"IEND", b""))


def workdir():
    directory = tempfile.mkdtemp(prefix="tarvik-image-reload-")
    os.mkdir(os.path.join(directory, "resources"))
    with open(os.path.join(directory, "resources", "pic.png"), "wb") as f:
        f.write(png(4, (255, 255, 255)))
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\moving.frag", FRAGMENT)
    with open(os.path.join(directory, "content.dat"), "wb") as f:
        f.write(document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                         effects=[(2, [1], [], 3, "moving", False)], shaders=[shader],
                         textures=[("resources\\pic.png", png(4, (255, 255, 255)))]))
    return directory


def longest_gap(left, right, colour, deadline):
    """Watches the left pixel until the right one shows colour: the longest
    time (ms) the left one stood still, or None when colour never came."""
    last, changed, gap = left.read(), time.perf_counter(), 0.0
    while time.perf_counter() < deadline:
        now = time.perf_counter()
        shown = left.read()
        if shown != last:
            gap = max(gap, now - changed)
            last, changed = shown, now
        if near(right.read(), colour):
            return max(gap, now - changed) * 1000
        time.sleep(max(0.0, 0.001 - (time.perf_counter() - now)))
    return None


def longest_still(left, seconds):
    """The longest time (ms) the left pixel stood still over seconds with no
    reload: what the machine's load alone does to the frames."""
    last, changed, gap = left.read(), time.perf_counter(), 0.0
    end = changed + seconds
    while time.perf_counter() < end:
        now = time.perf_counter()
        shown = left.read()
        if shown != last:
            gap = max(gap, now - changed)
            last, changed = shown, now
        time.sleep(max(0.0, 0.001 - (time.perf_counter() - now)))
    return gap * 1000


def main():
    side = int(sys.argv[1]) if len(sys.argv) > 1 else 8192
    reloads = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    colours = [(64, 128, 192), (192, 64, 32)]
    images = [png(side, colour) for colour in colours]
    gaps = []
    directory = workdir()
    with playing(directory) as (left, right):
        deadline = time.perf_counter() + 60
        while not near(right.read(), (255, 255, 255)) and time.perf_counter() < deadline:
            time.sleep(0.01)
        time.sleep(1.0)
        period = frame_period_ms(left)
        still = longest_still(left, 5.0)
        path = os.path.join(directory, "resources", "pic.png")
        for index in range(reloads):
            with open(path + ".part", "wb") as f:
                f.write(images[index % 2])
            os.rename(path + ".part", path)
            gaps.append(longest_gap(left, right, colours[index % 2],
                                    time.perf_counter() + TIMEOUT_SECONDS))
            time.sleep(1.0)
    shown = ", ".join("not shown" if gap is None else f"{gap:.0f} ms" for gap in gaps)
    print(f"{side} x {side} image reloaded {reloads} times: longest frame gap per reload {shown}")
    print(f"frame period before the reloads {period:.1f} ms; longest frame gap over 5 s "
          f"without a reload {still:.0f} ms")
    print_load()


if __name__ == "__main__":
    main()
