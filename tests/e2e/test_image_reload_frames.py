"""A followed image replaced on disk by a huge one (16384 x 16384, a few
hundred KB as a PNG, gigabytes once decoded) is decoded while the frames go
on: the left half of the picture, which moves with the beat, keeps changing
while the right half keeps the image loaded before, and a SIGTERM sent in the
middle of the decode ends the program as it would at any other time. An
8192 x 8192 one is decoded and given to GL while the frames go on too, until
the right half shows it."""
import contextlib
import os
import signal
import struct
import time
import zlib

from docfile import VERTEX_SOURCE, document
from harness import Session, check, run
from test_hot_reload import RIGHT, LEFT, WHITE, png

SIDE = 16384
GREY = (0x40, 0x80, 0xc0)
# Screenshots in a row that may show the same left half: each takes a
# frame's time and more, so far more than any frame should.
STILL_SHOTS = 12


def moving_and_image():
    return ("#version 150\nout vec4 colour;\nuniform sampler2D tex;\nuniform vec2 resolution;\n"
            "uniform float beat;\nvoid main() {\n"
            "  colour = gl_FragCoord.x < resolution.x / 2.0 ? vec4(fract(beat / 4.0), 0.0, 0.0, 1.0)\n"
            "                                              : texture(tex, vec2(0.5)).abgr;\n}\n")


def production():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\moving.frag",
              moving_and_image())
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [1], [], 3, "moving", False)], shaders=[shader],
                    textures=[("resources\\pic.png", png(WHITE))])


def huge_png(side):
    """A grey RGB PNG written row by row, so the test never holds the picture."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    packer = zlib.compressobj(9)
    row = b"\x00" + b"\x40\x80\xc0" * side
    body = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body)
            + chunk(b"IEND", b""))


@contextlib.contextmanager
def replaced_by(big, env=None):
    """The production playing with the white image, which is then replaced on
    disk by big (by a rename, as an editor saves); yields the session."""
    with Session(content=production(), files={"resources/pic.png": png(WHITE)},
                 env=env) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: shot.pixel(*RIGHT) == WHITE, timeout=20),
              "the production never showed")
        path = os.path.join(s.workdir, "resources", "pic.png")
        with open(path + ".part", "wb") as f:
            f.write(big)
        os.rename(path + ".part", path)
        yield s


def test():
    # Room for the decode: the default budget refuses this image by its header.
    with replaced_by(huge_png(SIDE), {"TARVIK_MEMORY_BUDGET_MB": "8192"}) as s:
        # While it decodes: the frames go on, with the old image.
        left_seen = set()
        deadline = time.time() + 20
        while len(left_seen) < 4 and time.time() < deadline:
            shot = s.screenshot()
            check(shot.pixel(*RIGHT) == WHITE, "the old image did not stay while decoding")
            left_seen.add(shot.pixel(*LEFT))
        check(not any(line.startswith("Reloaded image") for line in s.output()),
              "the decode ended before the test could look")
        check(len(left_seen) >= 4, f"the frames stopped while the image decoded: {left_seen}")

        s.proc.send_signal(signal.SIGTERM)
        status = s.wait_exit(8)
        check(status is not None, "SIGTERM did not end the program while an image decoded")
        check(status == 0, f"the quit during a decode ended with status {status}")


def test_through_upload():
    with replaced_by(huge_png(8192)) as s:
        # Through the decode, the upload and the swap: the left half keeps
        # moving until the right half shows the new image.
        last, still, longest = None, 0, 0
        deadline = time.time() + 120
        while time.time() < deadline:
            shot = s.screenshot()
            left = shot.pixel(*LEFT)
            still = still + 1 if left == last else 0
            longest = max(longest, still)
            last = left
            if shot.pixel(*RIGHT) == GREY:
                break
            check(shot.pixel(*RIGHT) == WHITE, f"the right half showed {shot.pixel(*RIGHT)}")
        check(shot.pixel(*RIGHT) == GREY, "the new image never showed")
        check(longest < STILL_SHOTS,
              f"the frames stopped for {longest} screenshots while the image reloaded")
        s.wait_for_line(lambda line: line.startswith("Reloaded image resources\\pic.png (8192 x 8192)"))


def both():
    test()
    test_through_upload()


if __name__ == "__main__":
    run(both)
