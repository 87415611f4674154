"""The main window's tempo fields in the real program: a tempo typed into
"Tempo" and a time typed into "Beat 0 at" are saved with the document; Ctrl+Z
takes them back one at a time; and the saved file, started again for an
export, counts its frames at that tempo (--parts of the whole run: 301 beats
at 120 a minute and 60 fps are 9030 frames, where 130 a minute gave 8337)."""
import os
import struct
import subprocess
import time

from docfile import VERTEX_SOURCE, document
from editor_ui import (BEAT_ZERO_X, END_ROW_Y, TEMPO_X, button_after_field, hold_key,
                       imgui_ini, outside_gui, type_file_name, type_number)
from harness import BIN, Session, check, run

MOVING = ("#version 150\nuniform float beat;\nout vec4 colour;\n"
          "void main() { colour = vec4(fract(beat / 8.0), 0.0, 0.0, 1.0); }\n")

def production():
    shaders = [(3, "resources\\default.vert", VERTEX_SOURCE, "resources\\moving.frag", MOVING)]
    return document(events=[(1, 2, -1.0, 1000.0, "moving")],
                    effects=[(2, [], [], 3, "moving", False)], shaders=shaders)


def saved_tempo(path):
    """(bpm, beat 0 seconds) of the file's TMPO section, or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(b"TMPO\x01\x00\x00\x00\x08\x00\x00\x00")
    return None if at < 0 else struct.unpack("<ff", data[at + 12:at + 20])


def save_as(session, name):
    path = os.path.join(session.workdir, name)
    type_file_name(session, name)
    x, y = button_after_field(0)
    session.xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    hold_key(session, "Return")  # leaves the name field
    session.xdotool("mousedown", "1")
    time.sleep(0.1)
    session.xdotool("mouseup", "1")
    deadline = time.time() + 5
    while time.time() < deadline and not os.path.exists(path):
        time.sleep(0.2)
    check(os.path.exists(path), f"Save did not write {name}")
    return path


def main():
    with Session(content=production(), files={"imgui.ini": imgui_ini(viewport=False)}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda sh: outside_gui(sh)[0] > 0) is not None,
              "the production never showed")
        s.ctrl_t()
        time.sleep(0.5)
        type_number(s, TEMPO_X, END_ROW_Y, "120")
        type_number(s, BEAT_ZERO_X, END_ROW_Y, "0.5")
        tempo = saved_tempo(save_as(s, "tempo.demo"))
        check(tempo == (120.0, 0.5), f"saved tempo {tempo}, not (120, 0.5)")

        hold_key(s, "ctrl", "z")
        undone = saved_tempo(save_as(s, "undone.demo"))
        check(undone is not None and undone[0] == 120.0 and abs(undone[1] - 60 / 260) < 1e-6,
              f"after one Ctrl+Z the tempo is {undone}, not 120 BPM from the built-in start")
        hold_key(s, "ctrl", "z")
        none = saved_tempo(save_as(s, "none.demo"))
        check(none is None, f"after two Ctrl+Z the document still sets a tempo: {none}")

        parts = subprocess.run([os.path.abspath(BIN), "--export", "x.mp4", "--parts", "1",
                                "tempo.demo"], cwd=s.workdir, capture_output=True, text=True,
                               timeout=60)
        check(parts.returncode == 0 and parts.stdout == "0:9030\n",
              f"--parts of the saved document: {parts.stdout!r} {parts.stderr!r}")


if __name__ == "__main__":
    run(main)
