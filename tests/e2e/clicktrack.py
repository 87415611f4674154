"""Click tracks for the export and sync tests, made here: stereo silence with
a short burst starting on every whole beat, encoded to MP3 with lame. By
default the beats are at 130 bpm and the track starts half a beat before
beat 0, as the program plays a document that sets no tempo; a document's own
tempo is given as its bpm and the seconds into the track of beat 0."""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 48000
BPM = 130.0
BEAT_ZERO = 0.5 * 60.0 / BPM
CLICK_AMPLITUDE = 0.7
CLICK_SECONDS = 0.004


def track_seconds(beat, bpm=BPM, beat_zero=BEAT_ZERO):
    """Where beat falls in the track."""
    return beat_zero + beat * 60.0 / bpm


def cosine_click(frequency=3000.0):
    """A burst that starts at full height, so its onset stays sharp after
    coding: the click's shape as a function of seconds since it began."""
    return lambda t: math.cos(2 * math.pi * frequency * t)


def click_track_mp3(seconds=5.0, rate=RATE, shape=None, amplitude=CLICK_AMPLITUDE, bpm=BPM,
                    beat_zero=BEAT_ZERO):
    """MP3 bytes: seconds of silence at rate with a CLICK_SECONDS burst of
    shape (values from -1 to 1; a 3 kHz cosine by default) at amplitude (of
    full scale) on every whole beat from beat 0 that fits."""
    shape = shape or cosine_click()
    burst = [int(amplitude * 32767 * shape(i / rate)) for i in range(round(CLICK_SECONDS * rate))]
    frames = int(seconds * rate)
    samples = array.array("h", bytes(frames * 4))
    beat = 0
    while round(track_seconds(beat, bpm, beat_zero) * rate) + len(burst) < frames:
        start = round(track_seconds(beat, bpm, beat_zero) * rate)
        for i, value in enumerate(burst):
            samples[2 * (start + i)] = samples[2 * (start + i) + 1] = value
        beat += 1
    if sys.byteorder == "big":
        samples.byteswap()  # WAV holds little-endian samples
    work = tempfile.mkdtemp(prefix="tarvik-clicks-")
    wav, mp3 = os.path.join(work, "clicks.wav"), os.path.join(work, "clicks.mp3")
    try:
        with wave.open(wav, "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(rate)
            out.writeframes(samples.tobytes())
        subprocess.run(["lame", "--quiet", "-b", "192", wav, mp3], check=True)
        with open(mp3, "rb") as f:
            return f.read()
    finally:
        for path in (wav, mp3):
            if os.path.exists(path):
                os.remove(path)
        os.rmdir(work)
