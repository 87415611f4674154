"""A click track for the export tests, made here: silence with a short burst
on every whole beat at 130 bpm, encoded to MP3 with lame."""
import math
import os
import struct
import subprocess
import tempfile
import wave

RATE = 48000
BPM = 130.0
CLICK_AMPLITUDE = 0.7


def track_seconds(beat):
    """The track starts half a beat before beat 0."""
    return (beat + 0.5) * 60.0 / BPM


def click_track_mp3(seconds=5.0):
    """Silence with a 4 ms burst at every whole beat; the burst starts at full
    height so its onset is sharp after coding."""
    samples = [0] * int(seconds * RATE)
    beat = 0
    while int(track_seconds(beat) * RATE) + 192 < len(samples):
        start = round(track_seconds(beat) * RATE)
        for i in range(192):
            wave_at = math.cos(2 * math.pi * 3000 * i / RATE)
            samples[start + i] = int(CLICK_AMPLITUDE * 32767 * wave_at)
        beat += 1
    work = tempfile.mkdtemp(prefix="tarvik-clicks-")
    wav, mp3 = os.path.join(work, "clicks.wav"), os.path.join(work, "clicks.mp3")
    with wave.open(wav, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<hh", s, s) for s in samples))
    subprocess.run(["lame", "--quiet", "-b", "192", wav, mp3], check=True)
    with open(mp3, "rb") as f:
        return f.read()
