"""The main menu bar's File menu in the real program, chosen with the mouse.

New after an edit writes the recovery copy first, as quitting does, then
shows an empty document named untitled.demo (nothing plays; the menu's Save
writes the empty document under that name); the menu's Load of the copy
brings the edited document back, and a Load over a further edit keeps that
edit in a copy beside the file it came from.

Export Demo on a document whose one event (red for its first four beats,
blue for the next four) ends at beat 8 writes content.mp4 beside it while the
editor stays live: a second Export is refused while the first runs, the
file row's progress bar fills, and the video ffmpeg decodes holds every frame
of beats 0 to 8 at 1920 x 1080 in the right colour, with the sound as long as
the picture. The temporary document is gone afterwards. Esc during a third
export stops it: the program ends at once with its child, and the first
video is untouched, with nothing half-written beside it."""
import math
import os
import subprocess
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import choose_file_menu
from harness import Session, check, run
from test_editor_events import CLEAR, INI, LEFT, NEW_EVENT, ORANGE, ROW, click, shows
from test_editor_recovery import (COPY, KEPT_LINE, quit_with_escape, shows_unsaved_mark,
                                  type_name, wait_for_file)
from test_editor_twin_events import saved_events

BAR = (230, 179, 0)  # the progress bar's fill
VIDEO = "content.mp4"
EXPORT_BEATS = 8.0
SPLIT_FRAGMENT = """#version 150
uniform float beat;
out vec4 colour;
void main() { colour = beat < 4.0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }
"""


def one_event_document(fragment, end):
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag", fragment)
    return document(events=[(1, 2, 0.0, end, "clip")], effects=[(2, [], [], 3, "e2e", False)],
                    shaders=[shader])


def start_editor(s, colour):
    s.wait_window()
    check(s.wait_for_screen(shows(colour), timeout=20), "the production never showed")
    s.ctrl_t()
    time.sleep(0.5)


def new_load_and_save():
    content = one_event_document(constant_colour_shader(1.0, 0.5, 0.0), 1000.0)
    with Session(content=content, files={"imgui.ini": INI}) as s:
        start_editor(s, ORANGE)
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit is not shown as unsaved")

        choose_file_menu(s, "New")
        s.wait_for_line(lambda line: line == KEPT_LINE)
        with open(os.path.join(s.workdir, COPY), "rb") as f:
            events = saved_events(f.read())
        check([e[2] for e in events] == ["clip", "untitled event"],
              f"the recovery copy holds the events {events}")
        check(s.wait_for_screen(shows(CLEAR), timeout=5), "New left something playing")
        check(not shows_unsaved_mark(s.screenshot()), "a new document shown as unsaved")

        choose_file_menu(s, "Save")
        untitled = os.path.join(s.workdir, "untitled.demo")
        check(wait_for_file(untitled), "the menu's Save after New wrote no untitled.demo")
        time.sleep(0.3)
        with open(untitled, "rb") as f:
            check(f.read() == document(), "New did not make an empty document")

        type_name(s, COPY)
        choose_file_menu(s, "Load")
        check(s.wait_for_screen(shows(ORANGE), timeout=5),
              "the menu's Load of the recovery copy did not bring the document back")
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            check(f.read() == content, "New or Load changed content.dat")

        # Load over unsaved work keeps it too, beside the file it came from
        # (the copy just loaded), not beside the name typed for the Load.
        click(s, NEW_EVENT)
        check(s.wait_for_screen(shows_unsaved_mark), "the edit after Load is not shown as unsaved")
        type_name(s, "untitled.demo")
        choose_file_menu(s, "Load")
        again = COPY + ".recovery"
        s.wait_for_line(lambda line: line.startswith(f"Unsaved changes kept in {again} "))
        with open(os.path.join(s.workdir, again), "rb") as f:
            events = saved_events(f.read())
        check([e[2] for e in events] == ["clip", "untitled event", "untitled event"],
              f"the copy kept by Load holds the events {events}")
        check(s.wait_for_screen(shows(CLEAR), timeout=5), "Load of the empty document failed")
        check(not os.path.exists(os.path.join(s.workdir, "untitled.demo.recovery")),
              "the copy went beside the name typed for the Load")
        quit_with_escape(s)
        check(sum(line.startswith("Unsaved") for line in s.output()) == 2,
              "a copy was kept again after the last Load")


def bar_width(screen):
    """How far the file row's progress bar is filled, in pixels; None when
    no bar shows."""
    filled = [x for x in range(LEFT + 300, LEFT + 880) if screen.pixel(x, ROW[0]) == BAR]
    return max(filled) - min(filled) + 1 if filled else None


def export_child(s):
    """The process id of the program's running child, or None."""
    path = f"/proc/{s.proc.pid}/task/{s.proc.pid}/children"
    with open(path) as f:
        children = f.read().split()
    return int(children[0]) if children else None


def decoded_frames(path, width=16, height=9):
    """Every frame of the video, scaled down, as RGB bytes."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-vf", f"scale={width}:{height}",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True, timeout=120).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw), size)]


def stream_facts(path):
    """{codec type: (width, height, duration)} as ffprobe reads the file."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_type,width,height,duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True, timeout=60).stdout
    facts = {}
    for line in out.split():
        kind, *rest = line.split(",")
        facts[kind] = rest
    return facts


def check_video(path):
    frames = decoded_frames(path)
    # Frame n shows beat n * 130 / 3600: every frame whose beat is before 8.
    expected = math.ceil(EXPORT_BEATS * 3600 / 130)
    check(len(frames) == expected, f"{len(frames)} frames decoded, {expected} expected")
    for n, frame in enumerate(frames):
        centre = (4 * 16 + 8) * 3
        r, g, b = frame[centre:centre + 3]
        beat = n * 130 / 3600
        want_red = beat < 4.0
        check((r > 220 and b < 35) if want_red else (b > 220 and r < 35),
              f"frame {n} (beat {beat:.3f}) is {(r, g, b)}")
    facts = stream_facts(path)
    check(facts.get("video", [])[:2] == ["1920", "1080"], f"the video is {facts.get('video')}")
    check("audio" in facts, "the video has no sound")
    picture, sound = float(facts["video"][2]), float(facts["audio"][0])
    check(abs(picture - expected / 60) < 0.02 and abs(sound - picture) < 0.03,
          f"{picture:.3f} s of picture and {sound:.3f} s of sound for {expected} frames")
    return len(frames)


def export_demo():
    content = one_event_document(SPLIT_FRAGMENT, EXPORT_BEATS)
    # A temporary directory of the test's own, relative to the working one.
    with Session(content=content, files={"imgui.ini": INI}, env={"TMPDIR": "tmp"}) as s:
        os.mkdir(os.path.join(s.workdir, "tmp"))
        start_editor(s, (255, 0, 0))
        choose_file_menu(s, "Export Demo")
        s.wait_for_line(lambda line: line == f"Exporting {VIDEO}")
        choose_file_menu(s, "Export Demo")
        refusal = f"Export Demo refused: the export to {VIDEO} is still running"
        s.wait_for_line(lambda line: line == refusal)
        check(f"Exported {VIDEO}" not in s.output(), "the export ended before the refusal")

        widths = []
        deadline = time.time() + 180
        while f"Exported {VIDEO}" not in s.output() and time.time() < deadline:
            width = bar_width(s.screenshot())
            if width is not None and f"Exported {VIDEO}" not in s.output():
                widths.append(width)
        check(f"Exported {VIDEO}" in s.output(), f"the export did not end well: {s.output()[-3:]}")
        check(len(set(widths)) >= 2 and widths == sorted(widths),
              f"the progress bar did not fill as the export ran: widths {widths}")
        check(s.wait_for_screen(lambda shot: bar_width(shot) is None, timeout=5),
              "the progress bar stayed after the export ended")
        check(os.listdir(os.path.join(s.workdir, "tmp")) == [],
              "the temporary document was left behind")
        video = os.path.join(s.workdir, VIDEO)
        frames = check_video(video)
        print(f"exported {frames} frames; the bar showed widths {widths}")

        with open(video, "rb") as f:
            first = f.read()
        choose_file_menu(s, "Export Demo")
        check(s.wait_for_screen(lambda shot: bar_width(shot) is not None, timeout=10),
              "no progress bar for the third export")
        child = export_child(s)
        check(child is not None, "no child process during the export")
        quit_with_escape(s)
        s.wait_for_line(lambda line: line == f"Export of {VIDEO} stopped: the editor quit")
        check(not os.path.exists(f"/proc/{child}"), "the export child outlived the program")
        with open(video, "rb") as f:
            check(f.read() == first, "the stopped export changed the finished video")
        left = sorted(os.listdir(s.workdir))
        check(left == ["content.dat", VIDEO, "imgui.ini", "resources", "tmp"],
              f"the stopped export left {left}")
        check(os.listdir(os.path.join(s.workdir, "tmp")) == [],
              "the temporary document of the stopped export was left behind")


def main():
    new_load_and_save()
    export_demo()


if __name__ == "__main__":
    run(main)
