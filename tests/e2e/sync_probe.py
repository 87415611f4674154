"""Measures, from outside the program, how far the sound runs from the picture.

The document plays a click track (a short loud burst on every beat, nothing
else) under a shader that turns the screen white for the first quarter of
every beat. SDL's disk audio driver writes each mixed buffer into a FIFO at
the moment it "plays" it; a separate process drains the FIFO and notes when
each piece arrives, so a click is heard at the arrival time of its buffer
plus its place in the buffer. Meanwhile one pixel of the screen is polled
through the X server, so a flash is seen when the frame that shows it
reaches the screen. The offset of a beat is click time minus flash time:
positive when the sound comes after the picture.

Both sides are timed with CLOCK_MONOTONIC (time.monotonic), in two
processes, so neither waits for the other's interpreter lock; both ask for a
higher scheduling priority where allowed, so that a loaded machine delays the
program being measured rather than the instruments.
"""
import array
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

from clicktrack import BPM, click_track_mp3
from docfile import single_shader_document

BEAT_SECONDS = 60.0 / BPM
RATE, CHANNELS, SAMPLE_BYTES = 48000, 2, 2
FRAME_BYTES = CHANNELS * SAMPLE_BYTES

FLASH_SHADER = """#version 150
uniform float beat;
out vec4 colour;
void main() {
    float white = beat >= 0.0 && fract(beat) < 0.25 ? 1.0 : 0.0;
    colour = vec4(white, white, white, 1.0);
}
"""

CLICK_AMPLITUDE = 24000
CLICK_THRESHOLD = 8000


def click_document(seconds=90, tempo=None, tempo_given=True):
    """The flash shader over a 44.1 kHz track of 4 ms 2 kHz sine bursts, one
    on every beat (beat 0 falls 230.77 ms into the track); with tempo (bpm,
    seconds of beat 0) the clicks are at that tempo, and so is the document
    when tempo_given (else it sets none)."""
    timing = {"bpm": tempo[0], "beat_zero": tempo[1]} if tempo else {}
    music = click_track_mp3(seconds, rate=44100, amplitude=CLICK_AMPLITUDE / 32767,
                            shape=lambda t: math.sin(2 * math.pi * 2000 * t), **timing)
    return single_shader_document(FLASH_SHADER, music=music,
                                  tempo=tempo if tempo_given else None)


def raise_priority():
    try:
        os.nice(-10)
    except OSError:
        pass


# -- the FIFO drain, run as its own process ---------------------------------

def drain(fifo, audio_path, log_path):
    """Copies the FIFO into audio_path; for every read, one log line
    "<monotonic seconds> <byte offset> <length>". Stops at end of file."""
    with open(fifo, "rb", buffering=0) as source, open(audio_path, "wb") as audio, \
            open(log_path, "w") as log:
        offset = 0
        while True:
            data = source.read(1 << 20)
            now = time.monotonic()
            if not data:
                break
            audio.write(data)
            log.write(f"{now:.6f} {offset} {len(data)}\n")
            log.flush()
            offset += len(data)


class AudioCapture:
    """The disk driver's output, drained from a FIFO by a child process."""

    def __init__(self, workdir):
        self.fifo = os.path.join(workdir, "audio.fifo")
        self.audio_path = os.path.join(workdir, "audio.raw")
        self.log_path = os.path.join(workdir, "audio.log")
        os.mkfifo(self.fifo)
        self.proc = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--drain", self.fifo, self.audio_path,
             self.log_path])

    def env(self):
        return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.fifo}

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()

    def reads(self):
        """(time, offset, length) of every read so far."""
        with open(self.log_path) as f:
            rows = [line.split() for line in f if line.endswith("\n")]
        return [(float(t), int(o), int(n)) for t, o, n in rows]

    def buffers(self):
        """(buffer bytes, {start byte of each buffer: time it was written}).
        The C library may hand one buffer to the FIFO in more than one write;
        reads that follow each other within 3 ms are one write of the driver,
        and the most common size of such a write is the buffer."""
        bursts = []
        for t, offset, length in self.reads():
            if bursts and t - bursts[-1][2] < 0.003:
                bursts[-1][1] += length
                bursts[-1][2] = t
            else:
                bursts.append([t, length, t, offset])
        if not bursts:
            return 0, {}
        size = statistics.mode(length for _, length, _, _ in bursts)
        starts = {}
        for t, length, _, offset in bursts:
            for start in range(-(-offset // size) * size, offset + length, size):
                starts.setdefault(start, t)
        return size, starts

    def delivery(self):
        """How steadily the driver wrote buffers: (buffer ms, buffers, written
        audio seconds per wall-clock second, longest gap between two buffers
        in ms, gaps longer than two buffers). On a real device such a gap is
        an underrun."""
        size, starts = self.buffers()
        times = [starts[k] for k in sorted(starts)]
        buffer_ms = size / (RATE * FRAME_BYTES) * 1000.0
        if len(times) < 2:
            return buffer_ms, len(times), 0.0, 0.0, 0
        gaps = [(b - a) * 1000.0 for a, b in zip(times, times[1:])]
        rate = (len(times) - 1) * buffer_ms / 1000.0 / (times[-1] - times[0])
        return buffer_ms, len(times), rate, max(gaps), sum(g > 2 * buffer_ms for g in gaps)

    def clicks(self, since=None, until=None):
        """Monotonic times at which clicks were written: the time its buffer
        was written plus the click's place in the buffer."""
        size, starts = self.buffers()
        if not starts:
            return []
        with open(self.audio_path, "rb") as f:
            data = f.read()
        samples = array.array("h")
        samples.frombytes(data[:len(data) // 2 * 2])
        if sys.byteorder != "little":
            samples.byteswap()
        times = []
        for sample in self._onsets(samples):
            byte = sample * SAMPLE_BYTES
            buffer_start = byte - byte % size
            if buffer_start not in starts:
                continue
            written = starts[buffer_start] + (byte - buffer_start) / (RATE * FRAME_BYTES)
            if (since is None or written >= since) and (until is None or written <= until):
                times.append(written)
        return times

    @staticmethod
    def _onsets(samples):
        """Sample indices (left channel) where a click begins: the first loud
        sample after at least 100 ms of quiet."""
        stride = 16
        coarse = samples[::stride]
        loud = [i * stride for i, v in enumerate(coarse)
                if v > CLICK_THRESHOLD or v < -CLICK_THRESHOLD]
        onsets = []
        quiet = int(0.1 * RATE) * CHANNELS
        last = -quiet
        for index in loud:
            if index - last >= quiet:
                begin = max(index - stride, 0)
                while begin < index and -CLICK_THRESHOLD <= samples[begin] <= CLICK_THRESHOLD:
                    begin += 1
                onsets.append(begin - begin % CHANNELS)
            last = index
        return onsets


# -- the screen ----------------------------------------------------------------

class PixelWatch:
    """Polls one screen pixel through its own X connection."""

    def __init__(self, display, x, y):
        from Xlib import display as xdisplay
        self.display = xdisplay.Display(display)
        self.root = self.display.screen().root
        self.x, self.y = x, y

    def white(self):
        from Xlib import X
        data = self.root.get_image(self.x, self.y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return data[0] > 128 and data[1] > 128 and data[2] > 128

    def changes(self, seconds):
        """True when the pixel changes within seconds: the clock is running
        (the flash comes every 0.46 s)."""
        end = time.monotonic() + seconds
        first = self.white()
        while time.monotonic() < end:
            if self.white() != first:
                return True
            time.sleep(0.005)
        return False

    def flashes(self, seconds, interval=0.0005):
        """Monotonic times at which the pixel turned white during the next
        seconds: the midpoint between the last dark and the first white look."""
        times = []
        end = time.monotonic() + seconds
        before = time.monotonic()
        was_white = self.white()
        while before < end:
            time.sleep(interval)
            asked = time.monotonic()
            now_white = self.white()
            answered = time.monotonic()
            if now_white and not was_white:
                times.append((before + (asked + answered) / 2) / 2)
            was_white = now_white
            before = (asked + answered) / 2
        return times

    def close(self):
        self.display.close()


# -- the figures ---------------------------------------------------------------

def offsets(clicks, flashes, beat_seconds=BEAT_SECONDS):
    """Click minus flash, in milliseconds, for every flash that has a click
    within half a beat of it."""
    result = []
    for flash in flashes:
        nearest = min(clicks, key=lambda c: abs(c - flash), default=None)
        if nearest is not None and abs(nearest - flash) < beat_seconds / 2:
            result.append((nearest - flash) * 1000.0)
    return result


def summary(values):
    if not values:
        return "no beats"
    return (f"mean {statistics.mean(values):+.1f} ms, median {statistics.median(values):+.1f}, "
            f"range {min(values):+.1f} to {max(values):+.1f} over {len(values)} beats")


# -- one run of the program -----------------------------------------------------

def measure_run(beats_seconds=6.0, seek_and_pause=True, tempo=None, tempo_given=True,
                setup=None, loop_jumps=0):
    """Starts the program on the click document (at tempo, see
    click_document), runs setup(session) when given, and returns the offsets
    (milliseconds) of each phase: "start" (the first beats_seconds),
    then, when asked, "seek" (after clicking the beat slider to beat 40)
    and "resume" (after a pause and a resume with Space), and with
    loop_jumps "loop" (a loop over beats 44 to 48 set by Shift + drag on the
    timeline's ruler and played round loop_jumps times);
    and under "delivery" what AudioCapture.delivery() says of the run."""
    from editor_ui import MAIN_X, MAIN_Y, MAIN_H, TRANSPORT_Y, click, drag, imgui_ini, slider_x
    from harness import Session, check

    def hold(session, down, up, *args, seconds=0.3):
        # Longer than a frame of a starved program, so the GUI sees the press.
        session.xdotool(down, *args)
        time.sleep(seconds)
        session.xdotool(up, *args)

    def space_until(session, watch, running):
        # Held for less than the GUI's key-repeat delay (0.275 s); a press
        # lost in a frame longer than that is tried again.
        for _ in range(4):
            hold(session, "keydown", "keyup", "space", seconds=0.15)
            if watch.changes(1.0) == running:
                return
        check(False, "Space did not " + ("resume" if running else "pause"))

    raise_priority()
    workdir = tempfile.mkdtemp(prefix="tarvik-sync-")
    capture = AudioCapture(workdir)
    # Below the editor's main window, so the flashes stay visible with it shown.
    spot = (MAIN_X + 100, MAIN_Y + MAIN_H + 150)
    phases = {}
    try:
        with Session(content=click_document(tempo=tempo, tempo_given=tempo_given),
                     env=capture.env(),
                     files={"imgui.ini": imgui_ini(viewport=False)}) as s:
            s.wait_window()
            watch = PixelWatch(s.display, *spot)
            try:
                def phase(name):
                    began = time.monotonic()
                    flashes = watch.flashes(beats_seconds)
                    phases[name] = offsets(capture.clicks(since=began - 0.1), flashes,
                                           60.0 / tempo[0] if tempo else BEAT_SECONDS)

                if setup:
                    setup(s)
                phase("start")
                if seek_and_pause:
                    s.ctrl_t()
                    time.sleep(0.3)
                    s.xdotool("mousemove", str(slider_x(40)), str(TRANSPORT_Y))
                    time.sleep(0.1)
                    hold(s, "mousedown", "mouseup", "1")
                    phase("seek")
                    space_until(s, watch, running=False)
                    space_until(s, watch, running=True)
                    phase("resume")
                if seek_and_pause and loop_jumps:
                    from test_timeline_view import RULER_Y, fit_x, hover, with_key
                    hover(s, fit_x(44), RULER_Y)
                    with_key(s, "shift", lambda: drag(s, fit_x(44), RULER_Y, fit_x(48) - fit_x(44)))
                    click(s, fit_x(45), RULER_Y)
                    beat = 60.0 / tempo[0] if tempo else BEAT_SECONDS
                    began = time.monotonic()
                    flashes = watch.flashes(loop_jumps * 4 * beat)
                    phases["loop"] = offsets(capture.clicks(since=began - 0.1), flashes, beat)
                check(s.running(), "the program ended during the measurement")
                phases["delivery"] = capture.delivery()
            finally:
                watch.close()
    finally:
        capture.stop()
        for name in os.listdir(workdir):
            os.remove(os.path.join(workdir, name))
        os.rmdir(workdir)
    return phases


if __name__ == "__main__" and len(sys.argv) == 5 and sys.argv[1] == "--drain":
    raise_priority()
    drain(*sys.argv[2:])
