"""Sync tracks seen by a user: a document (written byte by byte) holds a
track `fade` that steps, then rises linearly from 0 to 1, and a shader that
shows it in red with the beat it was drawn at in green and blue. The export,
decoded with ffmpeg, shows the track's value at two beats; the player,
started on the same file, shows at every beat it reaches what the export
shows at that beat. The editor's Save writes a document's tracks back byte
for byte, its Load refuses a file with a damaged tracks section with one
line and keeps the picture, and loads one with other tracks."""
import os
import time

from docfile import single_shader_document
from editor_ui import (button_after_field, click, imgui_ini, near, outside_gui, show_editor,
                       type_file_name)
from exports import exported, rgb_frames, workdir
from harness import Session, check, run

# Red is the track; green the whole beat and blue its fraction, so each
# picture says which beat it shows to 1/255 of a beat.
FADE_SHADER = """#version 150
uniform float fade;
uniform float beat;
out vec4 colour;
void main() { colour = vec4(fade, floor(beat) / 255.0, fract(beat), 1.0); }
"""
TRACKS = [("fade", [(0.0, 0.25, "step"), (8.0, 0.0, "linear"), (16.0, 1.0, "step")])]
DOCUMENT = single_shader_document(FADE_SHADER, tracks=TRACKS)
WIDTH, HEIGHT = 64, 36


def fade_at(beat):
    if beat < 8.0:
        return 0.25
    if beat < 16.0:
        return (beat - 8.0) / 8.0
    return 1.0


def centre(frame, width=WIDTH, height=HEIGHT):
    i = ((height // 2) * width + width // 2) * 3
    return tuple(frame[i:i + 3])


def test_export_shows_the_track_at_two_beats():
    work = workdir(DOCUMENT)
    # 30 frames a second from beat 4: frame 0 is beat 4 (the step), and
    # frame 111 is beat 4 + 111 * 130 / 60 / 30 = 12.017 (half way up).
    exported(work, "out.mp4", "--size", f"{WIDTH}x{HEIGHT}", "--fps", "30",
             "--from", "4", "--to", "12.05")
    frames = rgb_frames(os.path.join(work, "out.mp4"), WIDTH, HEIGHT)
    check(len(frames) == 112, f"{len(frames)} frames decoded, 112 expected")
    for n in (0, 111):
        beat = 4.0 + n * 130.0 / 60.0 / 30.0
        red = centre(frames[n])[0]
        want = round(fade_at(beat) * 255)
        check(abs(red - want) <= 3, f"frame {n} (beat {beat:.3f}): red {red}, want {want}")


def export_at(work, beat):
    """The export's one frame at exactly beat, as a PNG decoded by ffmpeg."""
    name = f"at-{beat:.4f}-%d.png"
    exported(work, name, "--size", f"{WIDTH}x{HEIGHT}", "--fps", "1000",
             "--from", f"{beat:.6f}", "--to", f"{beat + 0.001:.6f}", "content.dat")
    frames = rgb_frames(os.path.join(work, name % 0), WIDTH, HEIGHT)
    return centre(frames[0])


def live_samples(session, wanted):
    """Screenshots of the playing production until it passes beat 17, as
    (beat, red) from the centre pixel; at most `wanted` within the rise."""
    samples = []
    deadline = time.time() + 40
    while time.time() < deadline:
        shot = session.screenshot()
        red, whole, part = shot.pixel(session.width // 2, session.height // 2)
        beat = whole + part / 255.0
        if whole >= 17:
            break
        if whole >= 2 and (not samples or beat - samples[-1][0] > 1.5):
            samples.append((beat, red))
        time.sleep(0.3)
    check(len(samples) >= wanted, f"only {len(samples)} pictures between beats 2 and 17")
    return samples


def test_player_shows_what_the_export_shows():
    work = workdir(DOCUMENT)
    with Session(content=DOCUMENT) as session:
        session.wait_window()
        samples = live_samples(session, 3)
    for beat, red in samples:
        # The picture's beat is known to 1/255 below its true beat, over which
        # the rise moves red by less than one step.
        exported_red = export_at(work, beat)[0]
        check(abs(red - exported_red) <= 1,
              f"beat {beat:.3f}: the player shows red {red}, the export {exported_red}")
        want = round(fade_at(beat) * 255)
        check(abs(red - want) <= 1, f"beat {beat:.3f}: red {red}, the track says {want}")
    check(any(8.5 < beat < 15.5 for beat, _ in samples), f"no picture in the rise: {samples}")


# The buttons after the main window's file-name field.
SAVE_BUTTON, LOAD_BUTTON = 0, 1
LEVEL_SHADER = """#version 150
uniform float level;
out vec4 colour;
void main() { colour = vec4(level, 0.5, 1.0, 1.0); }
"""


def level_document(value, name="level"):
    return single_shader_document(LEVEL_SHADER, tracks=[(name, [(0.0, value, "step")]),
                                                        ("spare", [])])


def test_editor_saves_and_loads_tracks():
    content = level_document(0.4)
    files = {"imgui.ini": imgui_ini(), "bright.demo": level_document(0.8),
             "damaged.demo": level_document(0.8, name="2level")}
    with Session(content=content, files=files) as s:
        s.wait_window()
        show_editor(s, (102, 128, 255))
        type_file_name(s, "saved.demo")
        click(s, *button_after_field(SAVE_BUTTON))
        saved = os.path.join(s.workdir, "saved.demo")
        deadline = time.time() + 5
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.1)
        with open(saved, "rb") as f:
            check(f.read() == content, "Save did not write the tracks back as they were")

        type_file_name(s, "damaged.demo")
        click(s, *button_after_field(LOAD_BUTTON))
        s.wait_for_line(lambda line: line == "Cannot read damaged.demo: sync track 1 of 2: "
                        "a track name cannot start with a digit")
        time.sleep(0.3)
        check(near(outside_gui(s.screenshot()), (102, 128, 255)),
              "a damaged file changed the picture")

        type_file_name(s, "bright.demo")
        click(s, *button_after_field(LOAD_BUTTON))
        check(s.wait_for_screen(lambda shot: near(outside_gui(shot), (204, 128, 255))) is not None,
              "Load did not bring the other file's track to the picture")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def main():
    test_export_shows_the_track_at_two_beats()
    test_player_shows_what_the_export_shows()
    test_editor_saves_and_loads_tracks()


if __name__ == "__main__":
    run(main)
