"""An export whose played program does not build: status 1 before the first
frame, with the source's path and the compiler's log, and nothing written;
a program that no frame of the range reaches (an event outside it, an event
hidden under an earlier one, a program no effect uses) does not matter, and
a part (--frames) answers for the whole range, as a farm's parts must agree.

The document: beats 0 to 4 play a good effect; beats 8 to 12 an effect that
reads, as its input, an effect drawn by the broken program under test; beats
4.5 to 5.5 sit under a longer event at 4 to 8 that plays the good effect."""
import os
import subprocess

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from exports import export, exported, workdir
from harness import check, run

GOOD = constant_colour_shader(0.2, 0.4, 0.6)
BAD_FRAGMENT = "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0) + ; }\n"
BAD_VERTEX = "#version 150\nin vec3 vp;\nvoid main() { gl_Position = vp; }\n"
NO_MAIN = "#version 150\nout vec4 colour;\nvoid paint() { colour = vec4(1.0); }\n"
SMALL = ("--size", "16x8", "--fps", "10")


def broken_document(vertex, fragment):
    shaders = [(10, "resources\\default.vert", VERTEX_SOURCE, "resources\\good.frag", GOOD),
               (11, "resources\\odd.vert", vertex, "resources\\broken.frag", fragment),
               (12, "resources\\default.vert", VERTEX_SOURCE, "resources\\unused.frag",
                BAD_FRAGMENT)]
    effects = [(20, [], [], 10, "good", False),
               (21, [], [], 11, "broken", False),
               (22, [], [21], 10, "reads broken", False),
               (23, [], [], 11, "hidden", False)]
    events = [(30, 20, 0.0, 4.0, "good"), (31, 20, 4.0, 8.0, "cover"),
              (32, 23, 4.5, 5.5, "hidden"), (33, 22, 8.0, 12.0, "reads broken")]
    return document(events=events, effects=effects, shaders=shaders)


def refused(work, message, *args):
    result = export(work, *args, *SMALL)
    lines = result.stderr.strip().splitlines()
    check(result.returncode == 1, f"{args}: status {result.returncode}: {result.stderr}")
    check(lines and lines[-1].startswith(f"tarvik: {message}: "), f"{args}: {lines}")
    check(any("error" in line for line in lines[:-1]), f"{args}: no compiler log in {lines}")
    check(not any(line.startswith("frame ") for line in lines), f"{args}: frames were drawn")


def test_played_programs_must_build():
    for vertex, fragment, message in (
            (VERTEX_SOURCE, BAD_FRAGMENT, "resources\\broken.frag does not compile"),
            (BAD_VERTEX, GOOD, "resources\\odd.vert does not compile"),
            (VERTEX_SOURCE, NO_MAIN, "resources\\odd.vert and resources\\broken.frag do not link")):
        work = workdir(broken_document(vertex, fragment))
        os.mkdir(f"{work}/frames")
        # The range reaches the broken program through an effect's input.
        refused(work, message, "frames/%03d.png", "--from", "6", "--to", "10")
        # A part before the broken event still answers for the whole range.
        refused(work, message, "part.mp4", "--to", "12", "--frames", "0:5", "--no-audio")
        check(sorted(os.listdir(work)) == ["content.dat", "frames"] and
              not os.listdir(f"{work}/frames"), f"files written: {os.listdir(work)}")

        # Beats 0 to 8: the broken program only under the covering event, and
        # the unused one nowhere.
        exported(work, "fine.mp4", *SMALL, "--to", "8")
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", f"{work}/fine.mp4", "-f", "rawvideo",
                              "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
        frames = len(raw) // (16 * 8 * 3)
        check(frames == 37, f"{frames} frames")
        middle = raw[(frames // 2) * 16 * 8 * 3:][:3]
        check(all(abs(a - b) <= 3 for a, b in zip(middle, (51, 102, 153))),
              f"the good effect shows {tuple(middle)}")


def main():
    test_played_programs_must_build()


if __name__ == "__main__":
    run(main)
