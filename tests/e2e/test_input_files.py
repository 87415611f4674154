"""Input files that once hung, crashed or exhausted the program: a document
whose image header claims 40000 x 40000 pixels starts with a modest peak
memory and plays; the 80-byte document whose music block is a WAV claiming 0
channels plays in silence instead of dying inside the mixer; a content.dat
that is a FIFO or a symlink to /dev/zero is refused at once with one line and
the built-in production plays."""
import os
import struct
import time
import zlib

import docfile
from cards import scaled_card, wait_for_intro
from harness import Session, check, run

COLOUR = (51, 153, 102)
# Well under a gigabyte; the decoder used to take 4.6 GB for the huge header.
PEAK_LIMIT_KIB = 768 * 1024


def near(pixel, want, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(pixel, want))


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def png_claiming(width, height):
    """A PNG with a correct header checksum and a little image data, so a
    decoder believes the size and allocates the picture."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"\0" * 4096)) + chunk(b"IEND", b""))


def zero_channel_wav():
    """A 44-byte PCM WAV header claiming 0 channels, then 16 zero bytes."""
    header = (b"RIFF" + struct.pack("<I", 52) + b"WAVE" + b"fmt " +
              struct.pack("<IHHIIHH", 16, 1, 0, 44100, 0, 0, 16) +
              b"data" + struct.pack("<I", 16))
    return header + bytes(16)


def huge_image_header_starts_small():
    fragment = docfile.constant_colour_shader(*(c / 255 for c in COLOUR))
    shader = (3, "resources\\default.vert", docfile.VERTEX_SOURCE, "resources\\e2e.frag", fragment)
    content = docfile.document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                               effects=[(2, [1], [], 3, "e2e", False)], shaders=[shader],
                               textures=[("resources\\huge.png", png_claiming(40000, 40000))])
    with Session(content=content, resources=False) as s:
        s.wait_window()
        shot = s.wait_for_screen(lambda sh: near(sh.pixel(5, 5), COLOUR), timeout=10)
        check(shot is not None, "the document's frame never showed")
        peak = peak_kib(s.proc.pid)
        check(peak < PEAK_LIMIT_KIB, f"peak memory {peak} KiB")
        out = s.output()
        refused = [l for l in out if l.startswith("Cannot decode image resources\\huge.png: "
                                                  "it declares 40000 x 40000 pixels")]
        check(len(refused) == 1, f"the image was not refused on one line: {out}")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def wav_music_block_plays_silently():
    content = docfile.document(music=zero_channel_wav())
    check(len(content) == 80, f"the document is {len(content)} bytes, not 80")
    session = Session(content=content)
    sound = os.path.join(session.workdir, "sound.raw")
    session.extra_env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound}
    with session as s:
        s.wait_window()
        # No event plays anything, so the editor shows that frames are drawn.
        s.ctrl_t()
        shot = s.wait_for_screen(lambda sh: len(sh.distinct_colours()) > 1, timeout=10)
        check(shot is not None, "no frame showed the editor")
        time.sleep(1.0)
        check(s.running(), f"the program ended with {s.proc.returncode}")
        out = s.output()
        check(sum(l.startswith("Cannot play the music: ") for l in out) == 1,
              f"the refused music is not reported on one line: {out}")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")
        with open(sound, "rb") as f:
            mixed = f.read()
        check(len(mixed) > 48000, f"only {len(mixed)} bytes of sound were mixed")
        check(mixed.count(0) == len(mixed), "the mixed sound is not silence")


def content_that_is_not_a_file(make, kind):
    session = Session()
    make(os.path.join(session.workdir, "content.dat"))
    with session as s:
        line = s.wait_for_line(lambda l: l.startswith("Cannot read content.dat"), timeout=20)
        check(line == f"Cannot read content.dat: {kind}, not a regular file",
              f"unexpected line {line!r}")
        s.wait_window()
        wait_for_intro(s, scaled_card(s.width, s.height))
        peak = peak_kib(s.proc.pid)
        check(peak < PEAK_LIMIT_KIB, f"peak memory {peak} KiB")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def main():
    huge_image_header_starts_small()
    wav_music_block_plays_silently()
    content_that_is_not_a_file(os.mkfifo, "a FIFO")
    content_that_is_not_a_file(lambda path: os.symlink("/dev/zero", path), "a character device")


if __name__ == "__main__":
    run(main)
