"""The export farm against a one-machine export of the same range of the
built-in production (600 frames at 640 x 360 and 60 fps, from beat 16),
each run in turn so both meet the same load on the machine: wall-clock time
of each, their ratio, and how the farm's own work splits (the sound, the
parts, the join). Also the worst per-frame PSNR of the joined file against
the one-machine export and whether the decoded sound is identical. Nothing
is asserted. With TARVIK_BENCH_SHORT set, 60 frames.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/export_farm.py [jobs] [runs]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..")
BIN = os.path.abspath(os.environ.get("TARVIK_BIN", os.path.join(SOURCE, "build", "tarvik")))
# A second of it in the short mode scripts/test runs every benchmark in.
SHORT = os.environ.get("TARVIK_BENCH_SHORT", "0") not in ("", "0")
RANGE = ["--size", "640x360", "--fps", "60", "--from", "16",
         "--to", "18.1666666667" if SHORT else "37.6666666667"]


def timed(command, work, env):
    start = time.monotonic()
    subprocess.run(command, cwd=work, env=env, check=True, capture_output=True)
    return time.monotonic() - start


def compare(work):
    stats = subprocess.run(["ffmpeg", "-v", "error", "-i", "farm.mp4", "-i", "one.mp4", "-lavfi",
                            "[0:v][1:v]psnr=stats_file=-", "-f", "null", "-"], cwd=work,
                           capture_output=True, text=True, check=True).stdout
    values = [float(v) for v in re.findall(r"psnr_avg:(\S+)", stats)]

    def pcm(name):
        return subprocess.run(["ffmpeg", "-v", "error", "-i", name, "-map", "0:a", "-f", "f32le",
                               "-"], cwd=work, capture_output=True, check=True).stdout

    print(f"frames compared {len(values)}, worst PSNR {min(values):.2f} dB, "
          f"sound identical: {pcm('farm.mp4') == pcm('one.mp4')}")


def main():
    jobs = sys.argv[1] if len(sys.argv) > 1 else "2"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    work = tempfile.mkdtemp(prefix="tarvik-farm-bench-")
    shutil.copytree(os.path.join(SOURCE, "resources"), os.path.join(work, "resources"))
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env["TARVIK"] = BIN
    farm = [os.path.join(SOURCE, "scripts", "export-farm"), "farm.mp4", *RANGE, "--jobs", jobs]
    ratios = []
    for run in range(runs):
        one = timed([BIN, "--export", "one.mp4", *RANGE], work, env)
        farmed = timed(farm, work, env)
        ratios.append(one / farmed)
        print(f"run {run + 1}: one machine {one:.1f} s, farm with {jobs} jobs {farmed:.1f} s, "
              f"speed-up {one / farmed:.2f}", flush=True)
    # The parts alone: the same command lines the farm runs, in parallel.
    sound = timed([BIN, "--audio-only", "sound.m4a", *RANGE], work, env)
    parts = subprocess.run([BIN, "--export", "x.mp4", *RANGE, "--parts", jobs], cwd=work,
                           capture_output=True, text=True, check=True).stdout.split()
    start = time.monotonic()
    running = [subprocess.Popen([BIN, "--export", f"p{i}.mp4", "--frames", part, "--no-audio",
                                 *RANGE], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL) for i, part in enumerate(parts)]
    for process in running:
        process.wait()
    print(f"parts {parts}: {time.monotonic() - start:.1f} s together; the sound alone {sound:.1f} s")
    compare(work)
    print(f"median speed-up {sorted(ratios)[len(ratios) // 2]:.2f}")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
