"""An export's iDate reads no clock: two exports of a program that draws
its date, made a second apart and in different time zones, are byte for
byte the same, and the date is 1 January 2000 with the time of day running
with the music. --date moves the start, and the music's time carries it
over midnight into the next year."""
import glob
import os
import subprocess
import time

from docfile import single_shader_document
from exports import export_env, rgb_frames, workdir
from harness import BIN, check, run

SIZE = (32, 18)
FPS = 10

# Green: the day is 1 January 2000. Red: the seconds' fraction, so frames
# a tenth of a second apart differ.
DATE_SHADER = """#version 150
uniform vec4 iDate;
out vec4 colour;
void main() {
    bool day = iDate.x == 2000.0 && iDate.y == 0.0 && iDate.z == 1.0;
    colour = vec4(fract(iDate.w), day ? 1.0 : 0.0, 0.0, 1.0);
}
"""


# Green: 31 December 2026; blue: 1 January 2027.
NEW_YEAR_SHADER = """#version 150
uniform vec4 iDate;
out vec4 colour;
void main() {
    bool eve = iDate.x == 2026.0 && iDate.y == 11.0 && iDate.z == 31.0;
    bool day = iDate.x == 2027.0 && iDate.y == 0.0 && iDate.z == 1.0;
    colour = vec4(0.0, eve ? 1.0 : 0.0, day ? 1.0 : 0.0, 1.0);
}
"""


def export_frames(work, folder, zone, *extra):
    os.makedirs(os.path.join(work, folder))
    env = dict(export_env(), TZ=zone)
    result = subprocess.run([os.path.abspath(BIN), "--export", f"{folder}/%03d.png", "--size",
                             f"{SIZE[0]}x{SIZE[1]}", "--fps", str(FPS), "--from", "0",
                             "--to", "2", *extra], cwd=work, env=env, capture_output=True,
                            text=True, timeout=240)
    check(result.returncode == 0, f"export into {folder} ended with {result.returncode}: "
          f"{result.stderr}")
    names = sorted(glob.glob(os.path.join(work, folder, "*.png")))
    return [open(name, "rb").read() for name in names]


def main():
    work = workdir(single_shader_document(DATE_SHADER))
    first = export_frames(work, "a", "UTC")
    time.sleep(1.1)
    second = export_frames(work, "b", "Asia/Tokyo")
    check(len(first) == 10, f"{len(first)} frames for 2 beats at {FPS} fps")
    check(first == second, "two exports of the same range differ")
    frames = rgb_frames(os.path.join(work, "a", "%03d.png"), *SIZE)
    greens = {frame[1] for frame in frames}
    reds = [frame[0] for frame in frames]
    check(greens == {255}, f"the date is not 1 January 2000 in every frame: greens {greens}")
    check(len(set(reds)) == len(reds), f"the time of day does not run: reds {reds}")

    # Beat 0 is 0.23 s into the music, so from 23:59:59 the clock passes
    # midnight 0.77 s (1.67 beats, frame 7.7 at 10 fps) into the range.
    work = workdir(single_shader_document(NEW_YEAR_SHADER))
    export_frames(work, "c", "UTC", "--date", "2026-12-31T23:59:59")
    frames = rgb_frames(os.path.join(work, "c", "%03d.png"), *SIZE)
    days = ["eve" if f[1] == 255 and f[2] == 0 else "day" if f[2] == 255 and f[1] == 0 else "?"
            for f in frames]
    check(days == ["eve"] * 8 + ["day"] * 2, f"the date does not pass midnight at frame 8: {days}")


if __name__ == "__main__":
    run(main)
