"""A production ends where its document says: a document whose end beat is 8
exports 8 beats' worth of frames when --to is not given (as a video, counted
by ffprobe, and as a PNG sequence), --parts splits those same frames, and the
player ends by itself just past beat 8 with status 0 (not at beat 301, two
minutes later)."""
import glob
import math
import os
import time

import docfile
from exports import export, exported, probe, workdir
from harness import Session, check, run

END_BEAT = 8.0
FPS = 30
# Frames whose time is before the end beat's: n / fps < 8 * 60 / 130.
FRAMES = math.ceil(END_BEAT * 60 / 130 * FPS)


def ending_document():
    """One event on beats 0 to 32, as a newcomer's production, ending at 8."""
    fragment = docfile.constant_colour_shader(0.2, 0.6, 0.4)
    return docfile.document(
        events=[(1, 2, 0.0, 32.0, "pulse")], effects=[(2, [], [], 3, "pulse", 0)],
        shaders=[(3, "v.vert", docfile.VERTEX_SOURCE, "f.frag", fragment)], end_beat=END_BEAT)


def export_ends_at_the_document_end(content):
    work = workdir(content)
    exported(work, "clip.mp4", "--size", "64x36", "--fps", str(FPS))
    video = [s for s in probe(os.path.join(work, "clip.mp4")) if s["codec_type"] == "video"][0]
    check(int(video["nb_read_frames"]) == FRAMES,
          f"the video has {video['nb_read_frames']} frames, not {FRAMES} (beat 0 to 8)")
    os.mkdir(os.path.join(work, "frames"))
    exported(work, "frames/%04d.png", "--size", "64x36", "--fps", str(FPS))
    pngs = len(glob.glob(os.path.join(work, "frames", "*.png")))
    check(pngs == FRAMES, f"{pngs} PNG frames, not {FRAMES}")
    parts = export(work, "x.mp4", "--fps", str(FPS), "--parts", "1")
    check(parts.returncode == 0 and parts.stdout == f"0:{FRAMES}\n",
          f"--parts 1 says {parts.stdout!r} ({parts.returncode}), not 0:{FRAMES}")
    # Past the end only with --to, as the refusal says.
    late = export(work, "late.mp4", "--from", "10")
    check(late.returncode == 2 and "the document ends at beat 8" in late.stderr,
          f"--from past the end: {late.returncode} {late.stderr!r}")
    print(f"an export without --to has {FRAMES} frames: beats 0 to 8 at {FPS} fps")


def player_ends_past_the_document_end(content):
    with Session(content=content) as s:
        s.wait_window()
        shown = time.time()
        status = s.wait_exit(timeout=40)
        elapsed = time.time() - shown
        check(status == 0, f"exit status {status}")
        seconds = END_BEAT * 60 / 130
        check(elapsed < seconds + 10, f"the run ended {elapsed:.1f} s after the window showed")
        print(f"the player ended by itself {elapsed:.1f} s after its window showed "
              f"(beat 8 is {seconds:.1f} s in)")


def main():
    content = ending_document()
    export_ends_at_the_document_end(content)
    player_ends_past_the_document_end(content)


if __name__ == "__main__":
    run(main)
