"""scripts/export-farm against a one-machine export of the same range, both
read back as a player would: a PNG sequence byte for byte (over the built-in
production's game of life, whose feedback makes every frame depend on the
ones before), a video frame by frame (timestamps, pictures within the
encoder's noise, a keyframe where each part starts, sound sample for
sample);
--audio-only against the sound of a whole export; a part that fails twice (a
killed part, a host that does not exist) leaving nothing under OUT and a work
directory a second run reuses; a PNG farm onto a full disk (old frames kept
whole) or into a directory where a frame cannot take its name (what is
where, said); Ctrl+C; --frames refusals; and the joined file's frames
counted from its packets, with B-frames and a short last part."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from docfile import constant_colour_shader, single_shader_document
from exports import export, export_env, exported
from harness import BIN, SOURCE_DIR, check, run

FARM = os.path.join(SOURCE_DIR, "scripts", "export-farm")
# 13 beats at 130 bpm and 10 fps: 60 frames, keyframes every 20.
VIDEO = ["--size", "96x54", "--fps", "10", "--to", "13"]
# 130 frames at 30 fps in two parts of 65 frames, 2.1667 s each: a length no
# container duration in milliseconds holds, and a cut between keyframes.
CUT_VIDEO = ["--size", "96x54", "--fps", "30", "--to", "9.3888889"]
# Beats 420 to 426.5 lie inside the game of life, which starts at 416.
PICTURES = ["--size", "96x54", "--fps", "10", "--from", "420", "--to", "426.5"]
# ShaderToy's frame counter in red: a part must count the frames before it.
FRAME_COUNTER = """#version 150
uniform int iFrame;
out vec4 colour;
void main() { colour = vec4(float(iFrame % 256) / 255.0, 0.0, 0.0, 1.0); }
"""


def builtin_work():
    """A directory the built-in production plays in (its shaders beside it)."""
    work = tempfile.mkdtemp(prefix="tarvik-farm-")
    shutil.copytree(os.path.join(SOURCE_DIR, "resources"), os.path.join(work, "resources"))
    return work


def farm(work, *args, program=None):
    env = export_env()
    env["TARVIK"] = program or os.path.abspath(BIN)
    return subprocess.run([FARM, *args], cwd=work, env=env, capture_output=True, text=True,
                          timeout=240)


def farmed(work, *args):
    result = farm(work, *args)
    check(result.returncode == 0, f"farm {' '.join(args)}: {result.returncode} {result.stderr}")
    check(re.search(r"\d+ of \d+ parts done", result.stderr), f"no progress: {result.stderr}")
    return result


def ffprobe(path, entries, stream):
    return subprocess.run(["ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                           entries, "-of", "csv=p=0", path], capture_output=True, text=True,
                          check=True).stdout.split()


def decoded_frames(path):
    return int(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-count_frames",
                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path],
                              capture_output=True, text=True, check=True).stdout)


def pcm(path):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "f32le", "-"],
                          capture_output=True, check=True).stdout


def worst_psnr(path, reference):
    stats = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-i", reference, "-lavfi",
                            "[0:v][1:v]psnr=stats_file=-", "-f", "null", "-"],
                           capture_output=True, text=True, check=True).stdout
    values = re.findall(r"psnr_avg:(\S+)", stats)
    check(len(values) == 130, f"PSNR of {len(values)} frames")
    return min(float(v) for v in values)


def same_pictures(work, args, frames, document=()):
    os.mkdir(os.path.join(work, "one"))
    os.mkdir(os.path.join(work, "farm"))
    exported(work, "one/%04d.png", *args, *document)
    result = farmed(work, "farm/%04d.png", *args, "--jobs", "2", "--parts", "4", *document)
    check(f"4 parts of {frames} frames" in result.stderr, result.stderr)
    one, farmed_names = sorted(os.listdir(f"{work}/one")), sorted(os.listdir(f"{work}/farm"))
    check(len(one) == frames and one == farmed_names, f"{one} against {farmed_names}")
    for name in one:
        with open(f"{work}/one/{name}", "rb") as a, open(f"{work}/farm/{name}", "rb") as b:
            check(a.read() == b.read(), f"frame {name} differs")
    check(sorted(os.listdir(work)) == sorted(["farm", "one", "resources", *document]),
          "the work directory stayed")


def test_pictures_byte_identical():
    same_pictures(builtin_work(), PICTURES, 30)
    work = builtin_work()
    with open(f"{work}/counter.demo", "wb") as f:
        f.write(single_shader_document(FRAME_COUNTER))
    same_pictures(work, ["--size", "8x8", "--fps", "10", "--from", "2", "--to", "10"], 37,
                  ["counter.demo"])
    red = subprocess.run(["ffmpeg", "-v", "error", "-i", f"{work}/farm/0030.png", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout[0]
    check(red == 30, f"frame 30 shows iFrame {red}")


def test_video_matches():
    work = builtin_work()
    exported(work, "one.mp4", *CUT_VIDEO)
    farmed(work, "farm.mp4", *CUT_VIDEO, "--jobs", "2", "--parts", "2")
    one, joined = f"{work}/one.mp4", f"{work}/farm.mp4"
    entries = "packet=pts,dts,duration"
    check(ffprobe(joined, entries, "v") == ffprobe(one, entries, "v"), "picture timestamps differ")
    check(ffprobe(joined, entries, "a") == ffprobe(one, entries, "a"), "sound timestamps differ")
    check(decoded_frames(joined) == decoded_frames(one) == 130, "frame counts differ")
    keyframes = [n for n, flags in enumerate(ffprobe(joined, "packet=flags", "v")) if "K" in flags]
    check(keyframes == [0, 60, 65, 125], f"keyframes at {keyframes}")
    sound = pcm(one)
    check(len(sound) > 0 and any(sound), "the one-machine export has no sound")
    check(pcm(joined) == sound, "the decoded sound differs")
    psnr = worst_psnr(joined, one)
    check(psnr > 40.0, f"worst frame at {psnr} dB")


def test_sound_alone_is_the_exports():
    work = builtin_work()
    for video, sound in (("one.mp4", "sound.m4a"), ("one.mkv", "sound.mka")):
        exported(work, video, *VIDEO)
        result = subprocess.run([os.path.abspath(BIN), "--audio-only", sound, *VIDEO], cwd=work,
                                env=export_env(), capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"--audio-only {sound}: {result.stderr}")
        packets = "packet=pts,dts,size"  # Matroska may leave a block's duration out
        check(ffprobe(f"{work}/{sound}", packets, "a") == ffprobe(f"{work}/{video}", packets, "a"),
              f"{sound} holds other packets than {video}")
        check(pcm(f"{work}/{sound}") == pcm(f"{work}/{video}"), f"{sound} sounds different")


def wrapped_program(directory, script):
    """A program named tarvik in directory running script (bash), beside a
    link to the real tarvik-export, so the farm takes it for the same build."""
    real = os.path.abspath(BIN)
    os.symlink(os.path.join(os.path.dirname(real), "tarvik-export"),
               os.path.join(directory, "tarvik-export"))
    program = os.path.join(directory, "tarvik")
    with open(program, "w") as f:
        f.write("#!/bin/bash\n" + script)
    os.chmod(program, 0o755)
    return program


def flaky_program(directory, failing):
    """The program, except that the part of frames `failing` is killed at
    every try (each try counted)."""
    real = os.path.abspath(BIN)
    return wrapped_program(directory, f"""for a in "$@"; do
  if [ "$a" = "{failing}" ]; then echo try >>"{directory}/tries"; kill -KILL $$; fi
done
exec "{real}" "$@"
""")


def test_failing_part_leaves_nothing():
    work = builtin_work()
    tools = tempfile.mkdtemp(prefix="tarvik-flaky-")
    program = flaky_program(tools, "20:40")
    result = farm(work, "out.mp4", *VIDEO, "--jobs", "1", "--parts", "3", program=program)
    check(result.returncode == 1, f"status {result.returncode}: {result.stderr}")
    message = result.stderr.strip().splitlines()[-1]
    check("part 2 of 3 (frames 20:40) failed twice: killed by signal 9" in message, message)
    check(f"{work}/out.mp4.farm" in message, f"the work directory is not named: {message}")
    with open(f"{tools}/tries") as f:
        check(len(f.read().split()) == 2, "the part was not tried exactly twice")
    check(not os.path.exists(f"{work}/out.mp4"), "something was written to OUT")
    check(os.path.exists(f"{work}/out.mp4.farm/part-00000.mp4"), "the finished part is gone")

    again = farmed(work, "out.mp4", *VIDEO, "--jobs", "1", "--parts", "3")
    check("3 parts of 60 frames, 1 already done" in again.stderr, again.stderr)
    check(decoded_frames(f"{work}/out.mp4") == 60, "the second run's frames")
    check(sorted(os.listdir(work)) == ["out.mp4", "resources"], sorted(os.listdir(work)))

    with open(f"{work}/hosts", "w") as f:
        f.write("nosuchhost.invalid\n")
    result = farm(work, "far.mp4", *VIDEO, "--hosts", "hosts", "--parts", "2")
    message = result.stderr.strip().splitlines()[-1]
    check(result.returncode == 1 and "failed twice" in message and "nosuchhost" in message,
          f"{result.returncode}: {result.stderr}")
    check(not os.path.exists(f"{work}/far.mp4"), "something was written to OUT")


def bframes_tools(directory):
    """The program and ffprobe as the farm finds them, changed for a join of
    parts with B-frames: the range is split 0:57 and 57:60 (a last part
    shorter than x264's run of B-frames), each part is encoded again with
    x264's default preset, and every ffprobe command line is logged."""
    real = os.path.abspath(BIN)
    program = wrapped_program(directory, f"""case " $* " in *" --parts "*) printf '0:57\\n57:60\\n'; exit 0 ;; esac
"{real}" "$@" || exit
case " $* " in *" --frames "*)
  ffmpeg -v error -y -i "$2" -c:v libx264 -bf 3 -g 20 "b-$2" && mv "b-$2" "$2" ;;
esac
""")
    probe = os.path.join(directory, "ffprobe")
    with open(probe, "w") as f:
        f.write(f"""#!/bin/bash
echo "$*" >>"{directory}/probes"
exec {shutil.which("ffprobe")} "$@"
""")
    os.chmod(probe, 0o755)
    return program


def test_count_from_packets_with_bframes():
    work = builtin_work()
    tools = tempfile.mkdtemp(prefix="tarvik-bframes-")
    env = export_env()
    env["TARVIK"] = bframes_tools(tools)
    env["PATH"] = tools + os.pathsep + env["PATH"]
    result = subprocess.run([FARM, "out.mp4", *VIDEO, "--jobs", "2", "--parts", "2"], cwd=work,
                            env=env, capture_output=True, text=True, timeout=240)
    check(result.returncode == 0, f"farm: {result.returncode} {result.stderr}")
    joined = f"{work}/out.mp4"
    types = ffprobe(joined, "frame=pict_type", "v")
    check("B" in types, f"no B-frames: {types}")
    packets = ffprobe(joined, "packet=pts", "v")
    check(len(packets) == decoded_frames(joined) == 60,
          f"{len(packets)} packets, {decoded_frames(joined)} frames decoded")
    with open(f"{tools}/probes") as f:
        check("-count_frames" not in f.read(), "the farm decoded a file to count its frames")


def test_short_range_takes_fewer_parts():
    work = builtin_work()
    # (beats, jobs, parts): 60 frames in one part; 600 frames in two of 300.
    for beats, jobs, parts in (("13", "2", "1 part of 60"), ("130", "4", "2 parts of 600")):
        result = farmed(work, "out.mp4", "--size", "96x54", "--fps", "10", "--to", beats,
                        "--jobs", jobs)
        check(f"{parts} frames" in result.stderr, result.stderr)


def test_frames_refusals():
    work = tempfile.mkdtemp(prefix="tarvik-export-")
    for frames in ("30:10", "0:61", "a:b", "5"):
        result = export(work, "a.mp4", *VIDEO, "--frames", frames)
        check(result.returncode == 2, f"--frames {frames}: status {result.returncode}")
        check(len(result.stderr.strip().splitlines()) == 1 and "--frames" in result.stderr,
              f"--frames {frames}: {result.stderr!r}")
    result = farm(work, "a.mp4", *VIDEO, "--frames", "0:10")
    check(result.returncode == 2 and len(result.stderr.strip().splitlines()) == 1,
          f"the farm took --frames: {result.stderr!r}")
    check(os.listdir(work) == [], f"refusals left files: {os.listdir(work)}")


def constant_work():
    work = tempfile.mkdtemp(prefix="tarvik-farm-")
    with open(f"{work}/flat.demo", "wb") as f:
        f.write(single_shader_document(constant_colour_shader(0.2, 0.4, 0.6)))
    return work


FLAT = ["--size", "8x8", "--fps", "10", "--to", "13", "--jobs", "2", "--parts", "3", "flat.demo"]


def mounted_tmpfs(size):
    """A small file system of its own, or None where mounting is not allowed."""
    disk = tempfile.mkdtemp(prefix="tarvik-disk-")
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tarvik-e2e", disk],
                            capture_output=True, text=True)
    if result.returncode != 0:
        print(f"skipped: the full-disk case needs to mount a tmpfs ({result.stderr.strip()})")
        os.rmdir(disk)
        return None
    return disk


def fill(directory):
    fd = os.open(f"{directory}/filler", os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(fd, b"\0" * 4096):
            pass
    except OSError:
        pass
    finally:
        os.close(fd)


def test_full_disk_keeps_old_frames():
    work = constant_work()
    disk = mounted_tmpfs("1m")
    if disk is None:
        return
    try:
        os.mkdir(f"{disk}/small")
        old = {f"{n:04d}.png": f"frame {n} of the last export".encode() * 50 for n in range(20)}
        for name, data in old.items():
            with open(f"{disk}/small/{name}", "wb") as f:
                f.write(data)
        fill(disk)
        parts = f"{work}/parts"  # on another file system than OUT
        result = farm(work, f"{disk}/small/%04d.png", *FLAT, "--work", parts)
        message = result.stderr.strip().splitlines()[-1]
        check(result.returncode == 1 and "do not fit" in message and "nothing was written" in message,
              f"{result.returncode}: {result.stderr}")
        check(sorted(os.listdir(disk)) == ["filler", "small"], f"left beside OUT: {os.listdir(disk)}")
        for name, data in old.items():
            with open(f"{disk}/small/{name}", "rb") as f:
                check(f.read() == data, f"the old {name} was touched")
        check(sorted(os.listdir(f"{disk}/small")) == sorted(old), "new frames were written")

        os.remove(f"{disk}/filler")
        again = farm(work, f"{disk}/small/%04d.png", *FLAT, "--work", parts)
        check(again.returncode == 0 and "3 parts of 60 frames, 3 already done" in again.stderr,
              again.stderr)
        frames = sorted(os.listdir(f"{disk}/small"))
        check(frames == [f"{n:04d}.png" for n in range(60)], f"frames {frames}")
        with open(f"{disk}/small/0000.png", "rb") as f:
            check(f.read(8) == b"\x89PNG\r\n\x1a\n", "frame 0 is not the new PNG")
        check(not os.path.exists(parts), "the work directory stayed")
    finally:
        subprocess.run(["umount", disk], check=True)
        os.rmdir(disk)


def test_move_failing_half_way():
    work = constant_work()
    os.makedirs(f"{work}/out/0005.png/kept")  # a directory no frame can replace
    result = farm(work, "out/%04d.png", *FLAT)
    message = result.stderr.strip().splitlines()[-1]
    check(result.returncode == 1, f"{result.returncode}: {result.stderr}")
    check("cannot move 0005.png" in message and "59 of 60 frames are in place" in message and
          f"the other 1 are kept in {work}/out/_04d.png.farm" in message, message)
    placed = sorted(os.listdir(f"{work}/out"))
    check(placed == [f"{n:04d}.png" for n in range(60)] + ["_04d.png.farm"], f"in place: {placed}")
    check(os.path.isdir(f"{work}/out/0005.png/kept"), "the directory was touched")
    kept = [os.path.join(d, n) for d, _, names in os.walk(f"{work}/out/_04d.png.farm")
            for n in names if n.endswith(".png")]
    check([os.path.basename(k) for k in kept] == ["0005.png"], f"kept {kept}")


def test_interrupt_says_so():
    work = builtin_work()
    env = export_env()
    env["TARVIK"] = os.path.abspath(BIN)
    # Ctrl+C reaches the whole foreground process group: the farm, GNU
    # parallel and the parts; early (while the range is planned) and while parts run.
    # The range (about 6,900 frames) takes far longer than 3 s on any machine,
    # now that a quiet one farms a short range in under that.
    for delay in (0.3, 3.0):
        proc = subprocess.Popen([FARM, "out.mp4", "--size", "320x180", "--fps", "30", "--from",
                                 "100", "--to", "600", "--jobs", "2"], cwd=work, env=env,
                                stderr=subprocess.PIPE, text=True, start_new_session=True)
        time.sleep(delay)
        os.killpg(proc.pid, signal.SIGINT)
        stderr = proc.communicate(timeout=120)[1]
        message = (stderr.strip().splitlines() or [""])[-1]
        check(proc.returncode == 130 and "interrupted by SIGINT" in message and
              "nothing was written to out.mp4" in message, f"{proc.returncode}: {stderr}")
        check(not os.path.exists(f"{work}/out.mp4"), "something was written to OUT")


def main():
    test_frames_refusals()
    test_interrupt_says_so()
    test_move_failing_half_way()
    test_full_disk_keeps_old_frames()
    test_pictures_byte_identical()
    test_video_matches()
    test_sound_alone_is_the_exports()
    test_failing_part_leaves_nothing()
    test_count_from_packets_with_bframes()
    test_short_range_takes_fewer_parts()


if __name__ == "__main__":
    run(main)
