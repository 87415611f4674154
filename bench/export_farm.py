"""The export farm against a one-machine export of the same range of the
built-in production (3,000 frames at 640 x 360 and 60 fps, from beat 16),
each run in turn so all meet the same load on the machine. Three figures,
each as the one machine's wall-clock time over the farm's:
- a farm of one part (--jobs 1): what the farm's own work costs (the plan,
  the sound, the join and its checks) beside the same rendering;
- a farm of N jobs on the machine as it is;
- two hosts emulated: the farm pinned to core 0 and each job slot's part to
  its own core, against the one machine pinned to core 0 (with fewer cores
  than jobs this one is left out).
Then N parts alone (the farm's command lines, in parallel), the sound
alone, the worst per-frame PSNR of the joined file against the one-machine
export and whether the decoded sound is identical. Nothing is asserted.
With TARVIK_BENCH_SHORT set, 60 frames.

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
# 130 beats a minute: 50 s (3,000 frames) are 108.33 beats.
RANGE = ["--size", "640x360", "--fps", "60", "--from", "16",
         "--to", "18.1666666667" if SHORT else "124.3333333333"]


def timed(command, work, env):
    start = time.monotonic()
    subprocess.run(command, cwd=work, env=env, check=True, capture_output=True)
    return time.monotonic() - start


def pinning_program(work, jobs):
    """The program as the farm runs it, each part on its job slot's core."""
    os.symlink(os.path.join(os.path.dirname(BIN), "tarvik-export"),
               os.path.join(work, "tarvik-export"))
    program = os.path.join(work, "tarvik")
    with open(program, "w") as f:
        f.write(f"""#!/bin/sh
[ -z "$PARALLEL_JOBSLOT" ] || exec taskset -c $(( ($PARALLEL_JOBSLOT - 1) % {jobs} )) "{BIN}" "$@"
exec "{BIN}" "$@"
""")
    os.chmod(program, 0o755)
    return program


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


def parts_alone(work, env, jobs):
    """The farm's part command lines for N parts, run in parallel."""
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


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    jobs = sys.argv[1] if len(sys.argv) > 1 else "2"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    work = tempfile.mkdtemp(prefix="tarvik-farm-bench-")
    shutil.copytree(os.path.join(SOURCE, "resources"), os.path.join(work, "resources"))
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env["TARVIK"] = BIN
    pinned_env = dict(env, TARVIK=pinning_program(work, jobs))
    pin = shutil.which("taskset") and os.cpu_count() >= int(jobs)
    farm = [os.path.join(SOURCE, "scripts", "export-farm"), "farm.mp4", *RANGE]
    one_machine = [BIN, "--export", "one.mp4", *RANGE]
    figures = {"one part": [], f"{jobs} jobs": [], f"{jobs} jobs pinned": []}
    for run in range(runs):
        one = timed(one_machine, work, env)
        single = timed([*farm, "--jobs", "1"], work, env)
        farmed = timed([*farm, "--jobs", jobs], work, env)
        figures["one part"].append(one / single)
        figures[f"{jobs} jobs"].append(one / farmed)
        line = (f"run {run + 1}: one machine {one:.1f} s, farm of one part {single:.1f} s, "
                f"farm of {jobs} jobs {farmed:.1f} s")
        if pin:
            one_pinned = timed(["taskset", "-c", "0", *one_machine], work, env)
            farm_pinned = timed(["taskset", "-c", "0", *farm, "--jobs", jobs], work, pinned_env)
            figures[f"{jobs} jobs pinned"].append(one_pinned / farm_pinned)
            line += (f"; pinned: one machine on one core {one_pinned:.1f} s, "
                     f"{jobs} jobs on a core each {farm_pinned:.1f} s")
        print(line, flush=True)
    parts_alone(work, env, jobs)
    compare(work)
    print("speed-up (one machine / farm), median: " +
          ", ".join(f"{name} {median(values):.2f}" for name, values in figures.items() if values))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
