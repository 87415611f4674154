"""`tarvik --export` from outside, with DISPLAY unset (no X server at all):
video files read back with ffprobe and ffmpeg, PNG sequences compared pixel
by pixel with the beat formula, two runs compared byte for byte, the music's
length and level, and failures that leave no file behind."""
import os
import struct
import subprocess
import tempfile

from docfile import VERTEX_SOURCE, document, single_shader_document
from exports import export, exported, f32, probe, rgb_frames, workdir
from harness import BIN, check, run

WIDTH, HEIGHT, FPS = 320, 180, 30
TWO_SECONDS = "4.3333333333"  # 2 s of beats at 130 bpm: 60 frames at 30 fps

# Red is fract(beat); green and blue place the pixel, through `resolution`,
# so a wrong size or a flipped image shows.
BEAT_SHADER = """#version 150
uniform float beat;
uniform vec2 resolution;
out vec4 colour;
void main() { colour = vec4(fract(beat), gl_FragCoord.xy / resolution, 1.0); }
"""

# F adds 1/255 to its own previous red each time it renders; P shows F's red
# and the sound level in green (low byte) and blue (high byte), exactly.
COUNTER_SHADER = """#version 150
uniform sampler2D tex;
out vec4 colour;
void main() { colour = texelFetch(tex, ivec2(gl_FragCoord.xy), 0) + vec4(1.0 / 255.0, 0, 0, 0); }
"""
SHOW_SHADER = """#version 150
uniform sampler2D tex;
uniform int sound;
out vec4 colour;
void main() {
    colour = vec4(texelFetch(tex, ivec2(gl_FragCoord.xy), 0).r, float(sound % 256) / 255.0,
                  float(sound / 256) / 255.0, 1.0);
}
"""


def unorm8(value):
    """GL's float to 8-bit conversion; a value on a half step (0.4333 * 255 =
    110.5) may round either way, so it gives both candidates."""
    scaled = f32(value) * 255.0
    low = int(scaled + 0.5)
    if abs(scaled - int(scaled) - 0.5) < 1e-4:
        return {int(scaled), int(scaled) + 1}
    return {low}


def frame_beat(start, n):
    return f32(start + n * (130.0 / 60.0) / FPS)


def tone_mp3(seconds=5):
    """A 440 Hz tone whose loudness grows from silence, so the level differs
    from frame to frame and moves with time."""
    work = tempfile.mkdtemp(prefix="tarvik-mp3-")
    wav, out = os.path.join(work, "t.wav"), os.path.join(work, "t.mp3")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                    str(seconds), "sine", "440", "fade", "t", str(seconds), "0", "0"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "192", wav, out], check=True)
    with open(out, "rb") as f:
        return f.read(), out


def pixel(frame, width, x, row):
    i = (row * width + x) * 3
    return tuple(frame[i:i + 3])


def test_video_file():
    music, _ = tone_mp3()
    work = workdir(single_shader_document(BEAT_SHADER, music=music))
    exported(work, "out.mp4", "--size", f"{WIDTH}x{HEIGHT}", "--fps", str(FPS),
             "--from", "1.25", "--to", str(1.25 + 13 / 3))
    check(sorted(os.listdir(work)) == ["content.dat", "out.mp4"],
          f"the export left other files: {os.listdir(work)}")
    streams = probe(os.path.join(work, "out.mp4"))
    video = [s for s in streams if s["codec_type"] == "video"]
    audio = [s for s in streams if s["codec_type"] == "audio"]
    check(len(video) == 1 and len(audio) == 1, f"streams: {streams}")
    v, a = video[0], audio[0]
    check(v["codec_name"] == "h264" and v["pix_fmt"] == "yuv420p", f"video: {v}")
    check((v["width"], v["height"]) == (str(WIDTH), str(HEIGHT)), f"video size: {v}")
    check(v["avg_frame_rate"] == "30/1", f"frame rate: {v}")
    check(v["nb_read_frames"] == "60", f"frames: {v}")
    check(a["codec_name"] == "aac", f"audio: {a}")
    check(abs(float(a["start_time"]) - float(v["start_time"])) < 0.001,
          f"audio and video start apart: {a} {v}")
    check(abs(float(a["duration"]) - 2.0) < 1024 / 48000, f"audio length: {a}")

    frames = rgb_frames(os.path.join(work, "out.mp4"), WIDTH, HEIGHT)
    check(len(frames) == 60, f"decoded {len(frames)} frames")
    worst = 0
    for n, frame in enumerate(frames):
        beat = frame_beat(1.25, n)
        for x, row in ((WIDTH // 2, HEIGHT // 2), (20, 10), (300, 170)):
            y = HEIGHT - 1 - row  # the video's top row is GL's last
            want = ((beat - int(beat)) * 255, (x + 0.5) / WIDTH * 255, (y + 0.5) / HEIGHT * 255)
            got = pixel(frame, WIDTH, x, row)
            worst = max(worst, max(abs(g - w) for g, w in zip(got, want)))
    # Lossy 4:2:0 coding of smooth areas: a few steps at most.
    check(worst <= 8, f"the picture strays {worst} from the shader's colours")


def test_audio_follows_the_document():
    # Without music of its own a document plays the embedded track, and so
    # does its export; music that does not decode plays silence: no sound.
    work = workdir(single_shader_document(BEAT_SHADER))
    exported(work, "embedded.mkv", "--size", "64x36", "--fps", str(FPS), "--to", "1")
    kinds = [s["codec_type"] for s in probe(os.path.join(work, "embedded.mkv"))]
    check(kinds == ["video", "audio"], f"the embedded track's export has streams {kinds}")

    work = workdir(single_shader_document(BEAT_SHADER, music=b"not music at all" * 100))
    result = exported(work, "silent.mp4", "--size", "64x36", "--fps", str(FPS), "--to", "1")
    kinds = [s["codec_type"] for s in probe(os.path.join(work, "silent.mp4"))]
    check(kinds == ["video"], f"undecodable music gave streams {kinds}")
    check("cannot be decoded" in result.stdout, f"no line about the music: {result.stdout!r}")


def png_frames(work, pattern, count):
    """Every PNG of a sequence numbered from 0, decoded in one ffmpeg run."""
    for n in range(count):
        check(os.path.exists(os.path.join(work, pattern % n)), f"{pattern % n} is missing")
    frames = rgb_frames(os.path.join(work, pattern), WIDTH, HEIGHT, ["-start_number", "0"])
    check(len(frames) == count, f"{len(frames)} PNG frames decoded, {count} expected")
    return frames


def test_png_sequence_exact():
    work = workdir(single_shader_document(BEAT_SHADER))
    os.mkdir(os.path.join(work, "frames"))
    exported(work, "frames/%03d.png", "--size", f"{WIDTH}x{HEIGHT}", "--fps", str(FPS),
             "--to", TWO_SECONDS)
    check(len(os.listdir(os.path.join(work, "frames"))) == 60,
          f"{len(os.listdir(os.path.join(work, 'frames')))} files for 60 frames")
    for n, frame in enumerate(png_frames(work, "frames/%03d.png", 60)):
        beat = frame_beat(0.0, n)
        red = unorm8(beat - int(beat))
        for x, row in ((0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (123, 45)):
            y = HEIGHT - 1 - row  # the file's top row is GL's last
            want = (red, unorm8((x + 0.5) / WIDTH), unorm8((y + 0.5) / HEIGHT))
            got = pixel(frame, WIDTH, x, row)
            check(all(g in w for g, w in zip(got, want)),
                  f"frame {n} at ({x}, {row}): {got}, want {want}")


def test_sound_level_and_feedback_repeat_exactly():
    music, mp3_path = tone_mp3()
    shaders = [(10, "resources\\default.vert", VERTEX_SOURCE, "resources\\counter.frag",
                COUNTER_SHADER),
               (11, "resources\\default.vert", VERTEX_SOURCE, "resources\\show.frag",
                SHOW_SHADER)]
    effects = [(20, [], [21], 11, "show", False), (21, [], [], 10, "counter", True)]
    content = document(events=[(1, 20, -1.0, 1000.0, "all")], effects=effects, shaders=shaders,
                       music=music)
    runs = []
    for _ in range(2):
        work = workdir(content)
        exported(work, "%d.png", "--size", f"{WIDTH}x{HEIGHT}", "--fps", str(FPS),
                 "--from", "2", "--to", "4")
        runs.append([open(os.path.join(work, f"{n}.png"), "rb").read() for n in range(28)])
        check(not os.path.exists(os.path.join(work, "28.png")), "more frames than the range")
    check(runs[0] == runs[1], "two runs of the same export differ")

    frames = png_frames(work, "%d.png", 28)
    # F starts from zero, as when played, and advances once per frame.
    counts = [pixel(f, WIDTH, 10, 10)[0] for f in frames]
    check(counts == list(range(1, 29)), f"feedback did not advance once per frame: {counts}")

    # The level of each frame, from the decoded track at the frame's time.
    pcm = subprocess.run(["ffmpeg", "-v", "error", "-i", mp3_path, "-f", "s16le", "-ar", "48000",
                          "-ac", "2", "-"], capture_output=True, check=True).stdout
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm)
    levels = []
    for n, frame in enumerate(frames):
        seconds = (2.0 + n * (130.0 / 60.0) / FPS + 0.5) * 60.0 / 130.0
        first = 2 * int(seconds * 48000 + 1e-6)
        want = sum(abs(s) for s in samples[first:first + 100]) // 100
        _, low, high = pixel(frame, WIDTH, 10, 10)
        got = low + 256 * high
        # ffmpeg's own decode of the file may round a sample differently.
        check(abs(got - want) <= 2 + want // 100, f"frame {n}: sound level {got}, want {want}")
        levels.append(got)
    check(len(set(levels)) > 10, f"the level hardly changes from frame to frame: {levels}")


def test_failures_leave_no_file():
    work = workdir(single_shader_document(BEAT_SHADER))
    small = ("--size", "64x36", "--fps", str(FPS), "--to", "1")
    cases = [("missing/out.mp4", None), ("missing/%d.png", None), ("taken.mkv", None),
             ("full.mp4", 4096), ("full%d.png", 4096)]
    os.mkdir(os.path.join(work, "taken.mkv"))
    for out, limit in cases:
        result = export(work, out, *small, limit_file_size=limit)
        check(result.returncode == 1, f"{out}: status {result.returncode}, {result.stderr}")
        lines = [l for l in result.stderr.splitlines() if not l.startswith("frame ")]
        check(len(lines) == 1 and lines[0].startswith("tarvik: "),
              f"{out}: one line besides the progress: {result.stderr!r}")
        left = sorted(os.listdir(work))
        check(left == ["content.dat", "taken.mkv"], f"{out} left {left}")
        check(os.listdir(os.path.join(work, "taken.mkv")) == [], "the directory was changed")


def test_command_line():
    work = tempfile.mkdtemp(prefix="tarvik-export-")
    for args in (["--size", "10x10"], ["--export", "a.mp4", "--fps", "0"], ["--bogus"]):
        result = subprocess.run([os.path.abspath(BIN), *args], cwd=work, capture_output=True,
                                text=True, timeout=30)
        check(result.returncode == 2, f"{args}: status {result.returncode}")
        check(len(result.stderr.strip().splitlines()) == 1 and result.stdout == "",
              f"{args}: {result.stdout!r} {result.stderr!r}")
    result = subprocess.run([os.path.abspath(BIN), "--help"], cwd=work, capture_output=True,
                            text=True, timeout=30)
    check(result.returncode == 0 and "--export OUT" in result.stdout, f"--help: {result}")
    check(os.listdir(work) == [], f"the command line left files: {os.listdir(work)}")


def main():
    test_command_line()
    test_failures_leave_no_file()
    test_png_sequence_exact()
    test_video_file()
    test_audio_follows_the_document()
    test_sound_level_and_feedback_repeat_exactly()


if __name__ == "__main__":
    run(main)
