"""The music as a shader input, seen by a user: a document whose music is a
low sine for its first 8 beats and a high sine after, with a shader that
draws white wherever the spectrum (row 0 of the music texture) is above one
half, is exported to PNG frames 512 pixels wide (one column per bin). The
decoded frames show the bright columns at the low sine's bin before beat 8
and at the high sine's after it."""
import os
import subprocess
import tempfile

from docfile import single_shader_document
from exports import exported, rgb_frames, workdir
from harness import check, run

LOW_HZ, HIGH_HZ, RATE = 300, 3000, 44100
BIN_HZ = RATE / 2048
# The music starts half a beat before beat 0, at 130 beats a minute.
CHANGE_SECONDS = (8 + 0.5) * 60 / 130
SHADER = """#version 150
uniform sampler2D music;
uniform vec2 resolution;
out vec4 colour;
void main() {
    float level = texture(music, vec2(gl_FragCoord.x / resolution.x, 0.25)).r;
    colour = vec4(vec3(level > 0.5 ? 1.0 : 0.0), 1.0);
}
"""
WIDTH, HEIGHT, FPS, FROM = 512, 4, 10, 4.0


def two_sines_mp3():
    scratch = tempfile.mkdtemp(prefix="tarvik-music-")
    wav, mp3 = os.path.join(scratch, "t.wav"), os.path.join(scratch, "t.mp3")
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", wav, "synth",
                    f"{CHANGE_SECONDS:.4f}", "sine", str(LOW_HZ), "vol", "0.5", ":", "synth", "4",
                    "sine", str(HIGH_HZ), "vol", "0.5"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "192", wav, mp3], check=True)
    with open(mp3, "rb") as f:
        return f.read()


def bright_columns(frame):
    row = frame[:WIDTH * 3]
    return [x for x in range(WIDTH) if row[3 * x] > 128]


def test_bright_column_moves_from_low_to_high_at_the_change():
    work = workdir(single_shader_document(SHADER, music=two_sines_mp3()))
    os.makedirs(os.path.join(work, "frames"))
    exported(work, "frames/%03d.png", "--size", f"{WIDTH}x{HEIGHT}", "--fps", str(FPS),
             "--from", str(FROM), "--to", "12")
    frames = rgb_frames(os.path.join(work, "frames", "%03d.png"), WIDTH, HEIGHT)
    check(len(frames) > 30, f"only {len(frames)} frames decoded")
    low_bin, high_bin = LOW_HZ / BIN_HZ, HIGH_HZ / BIN_HZ
    seen_low = seen_high = 0
    for n, frame in enumerate(frames):
        beat = FROM + n * (130 / 60) / FPS
        columns = bright_columns(frame)
        if 5.0 <= beat <= 7.8:
            check(columns and all(abs(x - low_bin) < 6 for x in columns),
                  f"beat {beat:.2f}: bright columns {columns}, the low sine is at {low_bin:.1f}")
            seen_low += 1
        elif beat >= 9.0:
            check(columns and all(abs(x - high_bin) < 6 for x in columns),
                  f"beat {beat:.2f}: bright columns {columns}, the high sine is at {high_bin:.1f}")
            seen_high += 1
    check(seen_low >= 10 and seen_high >= 10, f"{seen_low} low and {seen_high} high frames")


if __name__ == "__main__":
    run(test_bright_column_moves_from_low_to_high_at_the_change)
