"""The exported music stays in step with the picture, measured on the file as
a player decodes it. The document's music is a click track made here: a
short burst on every beat. The exported file is decoded with ffmpeg, click
onsets are found in the decoded samples and compared with the beats' times;
the picture flashes white for the first quarter of every beat, and each
decoded frame is compared with that rule at the frame's own beat. A document
without a tempo counts 130 bpm from the built-in start; one with its own
tempo (a 120 bpm track whose beat 0 is not where the built-in one is) is
exported in step with its own clicks just the same."""
import math
import os

from clicktrack import BPM, CLICK_AMPLITUDE, RATE, click_track_mp3
from docfile import single_shader_document
from exports import exported, f32, pcm_left, probe, rgb_frames, workdir
from harness import check, run

SIZE = (64, 36)
FROM, TO = 0.3, 8.3  # beats: clicks at beats 1 to 8, and a start inside a beat
ONSET = 0.25  # a click starts where the signal first passes this after quiet

FLASH_SHADER = """#version 150
uniform float beat;
out vec4 colour;
void main() { colour = vec4(vec3(fract(beat) < 0.25 ? 1.0 : 0.0), 1.0); }
"""


def onsets(samples):
    """Sample positions where the signal passes ONSET after 20 ms below it."""
    found, quiet = [], 0
    for i, value in enumerate(samples):
        if abs(value) >= ONSET * CLICK_AMPLITUDE:
            if quiet >= RATE // 50:
                found.append(i)
            quiet = 0
        else:
            quiet += 1
    return found


def flash_expected(n, fps, bpm):
    """White, black, or None where float rounding could give either."""
    beat = f32(FROM + n * (bpm / 60.0) / fps)
    part = f32(beat - math.floor(beat))
    if min(abs(part), abs(part - 0.25), abs(part - 1.0)) < 1e-4:
        return None
    return part < 0.25


def check_export(fps, container, clicks, tempo=None, tolerance=0.002):
    """Exports the flash over clicks (a document with tempo (bpm, beat 0's
    seconds), or none) and checks every frame and click; the worst offset."""
    bpm = tempo[0] if tempo else BPM
    work = workdir(single_shader_document(FLASH_SHADER, music=clicks, tempo=tempo))
    name = f"sync{fps}-{bpm:g}.{container}"
    exported(work, name, "--size", f"{SIZE[0]}x{SIZE[1]}", "--fps", str(fps),
             "--from", str(FROM), "--to", str(TO))
    path = os.path.join(work, name)

    frames = rgb_frames(path, *SIZE)
    picture = len(frames) / fps
    for n, frame in enumerate(frames):
        want = flash_expected(n, fps, bpm)
        bright = sum(frame) / len(frame)
        if want is not None:
            check((bright > 200) == want and (bright < 55) != want,
                  f"{name}: frame {n} has brightness {bright:.0f}, flash expected {want}")

    # A player places the decoded samples by the streams' start times: the
    # samples before the picture's start are the encoder's delay.
    starts = {s["codec_type"]: float(s["start_time"]) for s in probe(path)}
    lead = round((starts["video"] - starts["audio"]) * RATE)
    audio = pcm_left(path)[lead:]
    check(abs(len(audio) / RATE - picture) <= 0.010,
          f"{name}: {len(audio) / RATE:.4f} s of audio for {picture:.4f} s of picture")
    beats = range(math.ceil(FROM), math.ceil(TO))
    want = [(b - FROM) * 60.0 / bpm for b in beats]
    got = [i / RATE for i in onsets(audio)]
    errors = [g - w for g, w in zip(got, want)]
    check(len(got) == len(want) and max(abs(e) for e in errors) <= tolerance,
          f"{name}: clicks at {[round(g, 4) for g in got]}, beats at "
          f"{[round(w, 4) for w in want]} (off by {[round(e * 1000, 1) for e in errors]} ms)")
    return max(abs(e) for e in errors)


def main():
    clicks = click_track_mp3()
    worst = 0.0
    # 800, 1600, 1920 and 2000 samples a frame, and 7 fps, which does not divide 48000.
    for fps, container in ((60, "mp4"), (30, "mkv"), (25, "mp4"), (24, "mkv"), (7, "mp4")):
        worst = max(worst, check_export(fps, container, clicks))
    print(f"worst click offset {worst * 1000:.2f} ms")
    # The document's own tempo: 120 bpm, beat 0 0.2871 s in, between two
    # samples (counted at 130 bpm from the built-in start, the frames would
    # leave the clicks behind by 38 ms a beat).
    tempo = (120.0, 0.2871)
    clicks = click_track_mp3(bpm=tempo[0], beat_zero=tempo[1])
    worst = 0.0
    for fps, container in ((60, "mp4"), (25, "mkv")):
        worst = max(worst, check_export(fps, container, clicks, tempo, tolerance=0.001))
    print(f"at 120 bpm: worst click offset {worst * 1000:.2f} ms")


if __name__ == "__main__":
    run(main)
