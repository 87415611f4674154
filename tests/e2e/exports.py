"""Runs `tarvik --export` as a user would (no X display at all) and reads
what it wrote back the way a player does: ffprobe for the streams, ffmpeg
for decoded pictures and samples."""
import os
import resource
import struct
import subprocess
import tempfile

from harness import BIN, check


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def workdir(content):
    work = tempfile.mkdtemp(prefix="tarvik-export-")
    if content is not None:
        with open(os.path.join(work, "content.dat"), "wb") as f:
            f.write(content)
    return work


def export_env():
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.pop("SDL_VIDEODRIVER", None)
    return env


def export(work, *args, limit_file_size=None, limit_address_space=None):
    def limits():
        # A file size limit fails writes as a full disk does (the program
        # keeps SIGXFSZ from killing it).
        if limit_file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
        # What `ulimit -v` sets: allocations past it fail.
        if limit_address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit_address_space, limit_address_space))

    return subprocess.run([os.path.abspath(BIN), "--export", *args], cwd=work, env=export_env(),
                          capture_output=True, text=True, timeout=240, preexec_fn=limits)


def exported(work, *args):
    result = export(work, *args)
    check(result.returncode == 0,
          f"export {' '.join(args)} ended with {result.returncode}: {result.stderr}")
    # The export reports GL errors left at its end, as start-up does.
    check("ERROR!" not in result.stdout, f"GL errors: {result.stdout}")
    return result


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_type,codec_name,width,height,pix_fmt,avg_frame_rate,"
                          "nb_read_frames,start_time,duration", "-count_frames", "-of",
                          "compact=p=0:nk=0", path], capture_output=True, text=True, check=True)
    streams = []
    for line in out.stdout.splitlines():
        streams.append(dict(field.split("=", 1) for field in line.split("|")))
    return streams


def rgb_frames(path, width, height, input_options=()):
    """Every decoded frame once, as stored (no frame-rate conversion)."""
    raw = subprocess.run(["ffmpeg", "-v", "error", *input_options, "-i", path,
                          "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw), size)]


def pcm_left(path, rate=48000):
    """The left channel of a file's audio as ffmpeg decodes it, in [-1, 1]."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le",
                          "-ar", str(rate), "-ac", "2", "-"], capture_output=True,
                         check=True).stdout
    samples = struct.unpack(f"<{len(raw) // 2}h", raw)
    return [s / 32768.0 for s in samples[0::2]]
