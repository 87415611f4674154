"""`tarvik --export` against inputs that once ended badly: a range of a
million beats (memory must stay that of a short export, measured from the
process's own peak resident size), a stop by SIGINT, SIGTERM or SIGHUP
(nothing left under the output's names, and frames that were there before
kept), a damaged content.dat (status 1, not the built-in production) and a
picture size the encoders cannot open (refused before rendering), and an
address space limit (`ulimit -v`) at which allocations fail (a refusal in
one line naming what, never a crash)."""
import os
import shutil
import signal
import subprocess
import threading

from clicktrack import click_track_mp3
from docfile import constant_colour_shader, single_shader_document
from exports import export, export_env, workdir
from harness import BIN, SOURCE_DIR, check, run

SMALL = ("--size", "64x36", "--fps", "1")
LONG = SMALL + ("--to", "1000000")  # 128 hours, almost all of it past the track's end
# The short and the long export run the same code on the same document; what
# the long one adds must stay well below what a range-sized buffer would take.
MEMORY_SLACK_KB = 8 * 1024


def document():
    return single_shader_document(constant_colour_shader(0.2, 0.4, 0.6), music=CLICKS)


def one_line(result_stderr):
    return [l for l in result_stderr.splitlines() if not l.startswith("frame ")]


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


class Running:
    """An export in the background whose progress lines are followed."""

    def __init__(self, work, *args):
        self.proc = subprocess.Popen([os.path.abspath(BIN), "--export", *args], cwd=work,
                                     env=export_env(), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.lines, self.done = [], 0
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            self.lines.append(line.rstrip("\n"))
            if line.startswith("frame "):
                self.done = int(line.split()[1].split("/")[0])

    def wait_frames(self, count):
        while self.done < count:
            check(self.proc.poll() is None, f"the export ended early: {self.lines}")
            threading.Event().wait(0.2)

    def stop(self, sig):
        self.proc.send_signal(sig)
        status = self.proc.wait(timeout=60)
        self.reader.join(timeout=10)
        return status


def short_export_peak_kb():
    work = workdir(document())
    proc = subprocess.Popen([os.path.abspath(BIN), "--export", "short.mkv", *SMALL, "--to", "2"],
                            cwd=work, env=export_env(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    check(os.waitstatus_to_exitcode(status) == 0, "the short export failed")
    return usage.ru_maxrss


def test_long_ranges(short_kb):
    # A .mp4 would keep an index entry per packet: refused up front, in one line.
    work = workdir(document())
    proc = subprocess.Popen([os.path.abspath(BIN), "--export", "long.mp4", *LONG], cwd=work,
                            env=export_env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    _, status, usage = os.wait4(proc.pid, 0)
    stderr = proc.stderr.read()
    check(os.waitstatus_to_exitcode(status) == 1 and len(one_line(stderr)) == 1,
          f"long .mp4: status {os.waitstatus_to_exitcode(status)}, {stderr!r}")
    check(usage.ru_maxrss <= short_kb + MEMORY_SLACK_KB,
          f"long .mp4 peaked at {usage.ru_maxrss} kB, a short export at {short_kb} kB")

    # A .mkv of the same range runs; well past the track's end its peak is
    # still that of the short export. A closed terminal then stops it.
    work = workdir(document())
    long = Running(work, "long.mkv", *LONG)
    long.wait_frames(600)
    peak = peak_kb(long.proc.pid)
    status = long.stop(signal.SIGHUP)
    check(peak <= short_kb + MEMORY_SLACK_KB,
          f"long .mkv peaked at {peak} kB after {long.done} frames, a short export at {short_kb}")
    check(status == 1 and one_line("\n".join(long.lines)) == ["tarvik: export stopped before "
                                                             "the end"],
          f"SIGHUP: status {status}, {long.lines[-3:]}")
    check(os.listdir(work) == ["content.dat"], f"SIGHUP left {os.listdir(work)}")
    print(f"peak resident: short export {short_kb} kB, long .mkv {peak} kB after {long.done} "
          f"frames, long .mp4 refused at {usage.ru_maxrss} kB")


def with_earlier_frames():
    work = workdir(document())
    earlier = {f"{n:05d}.png": f"earlier frame {n}".encode() for n in range(4)}
    earlier["notes.txt"] = b"not a frame"
    for name, data in earlier.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    return work, earlier


def check_kept(work, earlier, how):
    left = {n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work)
            if n != "content.dat"}
    check(left == earlier, f"{how}: the directory now holds {sorted(left)}")


def test_stopped_png_keeps_earlier_frames():
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        work, earlier = with_earlier_frames()
        long = Running(work, "%05d.png", *LONG)
        long.wait_frames(20)
        status = long.stop(sig)
        check(status == 1, f"{sig.name}: status {status}")
        check_kept(work, earlier, sig.name)

    # A full disk (a file size limit smaller than one frame) fails the same way.
    work, earlier = with_earlier_frames()
    result = export(work, "%05d.png", *SMALL, "--to", "4", limit_file_size=64)
    check(result.returncode == 1 and len(one_line(result.stderr)) == 1,
          f"full disk: {result.returncode} {result.stderr!r}")
    check_kept(work, earlier, "full disk")

    # A complete export does replace them.
    exported_work = workdir(document())
    with open(os.path.join(exported_work, "00000.png"), "wb") as f:
        f.write(b"earlier frame")
    result = export(exported_work, "%05d.png", *SMALL, "--to", "4")
    check(result.returncode == 0, f"PNG export: {result.stderr}")
    names = sorted(os.listdir(exported_work))
    check(names == ["00000.png", "00001.png", "content.dat"], f"left {names}")
    with open(os.path.join(exported_work, "00000.png"), "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", "frame 0 was not replaced by the export's")


def test_refusals():
    work = workdir(b"\x02\x00\x00\x00 not a document")
    result = export(work, "damaged.mp4", "--size", "64x36", "--to", "1")
    check(result.returncode == 1 and one_line(result.stderr) ==
          ["tarvik: Cannot read content.dat: event count: a count of 2 events cannot fit in "
           "the 15 bytes left"],
          f"damaged content.dat: {result.returncode} {result.stderr!r}")
    check(os.listdir(work) == ["content.dat"], f"left {os.listdir(work)}")

    # No content.dat at all: the built-in production, as the player plays it,
    # from the copies of its shaders inside the program when resources/ does
    # not hold them, and from resources/ when it does.
    work = workdir(None)
    result = export(work, "builtin.mkv", "--size", "64x36", "--fps", "10", "--to", "0.5")
    check(result.returncode == 0 and os.path.getsize(os.path.join(work, "builtin.mkv")) > 0,
          f"without resources/: {result.returncode} {result.stderr}")
    os.remove(os.path.join(work, "builtin.mkv"))
    shutil.copytree(os.path.join(SOURCE_DIR, "resources"), os.path.join(work, "resources"))
    result = export(work, "builtin.mkv", "--size", "64x36", "--fps", "10", "--to", "0.5")
    check(result.returncode == 0, f"without content.dat: {result.stderr}")

    for size, limit in (("16384x16384", "16384x16128"), ("16384x16129", "16384x16128")):
        result = export(work, "big.mkv", "--size", size, "--to", "1")
        check(result.returncode == 2 and limit in result.stderr and
              len(result.stderr.splitlines()) == 1, f"{size}: {result.returncode} {result.stderr}")
    check(sorted(os.listdir(work)) == ["builtin.mkv", "resources"], f"left {os.listdir(work)}")


CLICKS = click_track_mp3()


def test_address_space_limits():
    work = workdir(single_shader_document(constant_colour_shader(0.2, 0.4, 0.6)))
    args = ("out.mp4", *SMALL, "--to", "4")
    result = export(work, *args, limit_address_space=400000 * 1024)
    lines = one_line(result.stderr)
    check(result.returncode == 1 and len(lines) == 1 and
          lines[0].startswith("tarvik: cannot allocate"), f"{result.returncode}: {lines}")
    check(os.listdir(work) == ["content.dat"], f"left behind: {os.listdir(work)}")
    # The driver's steps need different room: across limits every end is
    # the export or a refusal.
    for kb in range(420000, 800001, 20000):
        result = export(work, *args, limit_address_space=kb * 1024)
        lines = one_line(result.stderr)
        check(result.returncode in (0, 1), f"{kb} KB: ended by signal {-result.returncode}")
        check(result.returncode == 0 or (len(lines) == 1 and "cannot allocate" in lines[0]),
              f"{kb} KB: {lines}")
    check(result.returncode == 0, f"no export at {kb} KB: {lines}")


def main():
    test_address_space_limits()
    test_refusals()
    test_stopped_png_keeps_earlier_frames()
    test_long_ranges(short_export_peak_kb())


if __name__ == "__main__":
    run(main)
