"""The transport row of the editor's main window in the real program: Space
pauses and resumes while the main window has focus, a space typed into the
file-name field goes into the name and leaves playback running, dragging the
beat slider seeks (the clock runs on from the new beat). With the editor
shown the run does not end at beat 301: the slider seeks past it and the
clock runs on to the timeline's end at beat 528, where playing pauses; hiding
the editor there ends the run with status 0.

Before beat 100 and from beat 400 the production's red channel follows the
beat, so a frozen picture means a stopped clock; between them it is flat
green."""
import os
import time

from docfile import VERTEX_SOURCE, document
from editor_ui import (EMPTY_SPOT, TRANSPORT_Y, button_after_field, click, drag, file_field,
                       hold_key, imgui_ini, near, outside_gui, slider_x)
from harness import Session, check, run

GREEN = (0, 255, 0)

MOVING = ("#version 150\nuniform float beat;\nout vec4 colour;\n"
          "void main() { colour = vec4(fract(beat / 8.0), 0.0, 0.0, 1.0); }\n")
FLAT_GREEN = ("#version 150\nout vec4 colour;\n"
              "void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n")


def production():
    shaders = [(5, "resources\\default.vert", VERTEX_SOURCE, "resources\\moving.frag", MOVING),
               (6, "resources\\default.vert", VERTEX_SOURCE, "resources\\green.frag", FLAT_GREEN)]
    effects = [(3, [], [], 5, "moving", False), (4, [], [], 6, "green", False)]
    events = [(1, 3, -1.0, 100.0, "moving"), (2, 4, 100.0, 400.0, "green"),
              (7, 3, 400.0, 1000.0, "moving again")]
    return document(events=events, effects=effects, shaders=shaders)


def picture_moves(session, wait=0.6):
    first = outside_gui(session.screenshot())
    time.sleep(wait)
    return outside_gui(session.screenshot()) != first


def main():
    with Session(content=production(), files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda sh: outside_gui(sh)[0] > 0) is not None,
              "the production never showed")
        s.ctrl_t()
        time.sleep(0.5)

        click(s, *EMPTY_SPOT)
        check(picture_moves(s), "the clock is not running")
        hold_key(s, "space")
        time.sleep(0.2)
        check(not picture_moves(s), "Space did not pause")
        hold_key(s, "space")
        check(picture_moves(s), "Space did not resume")

        click(s, *file_field())
        hold_key(s, "ctrl", "a")
        s.xdotool("type", "--delay", "40", "a b.demo")
        time.sleep(0.3)
        check(picture_moves(s), "a space typed into the file name paused playback")
        click(s, *button_after_field(0))
        saved = os.path.join(s.workdir, "a b.demo")
        deadline = time.time() + 5
        while time.time() < deadline and not os.path.exists(saved):
            time.sleep(0.2)
        check(os.path.exists(saved), "the space did not reach the file name")

        drag(s, slider_x(20), TRANSPORT_Y, slider_x(200) - slider_x(20))
        check(s.wait_for_screen(lambda sh: near(outside_gui(sh), GREEN)) is not None,
              "dragging the slider to beat 200 did not seek there")
        time.sleep(0.5)
        check(near(outside_gui(s.screenshot()), GREEN), "the clock did not run on from beat 200")
        check(s.running(), "the program ended before the slider passed 301")

        drag(s, slider_x(200), TRANSPORT_Y, slider_x(450) - slider_x(200))
        time.sleep(0.5)
        check(s.running(), "seeking past beat 301 with the editor shown ended the run")
        check(picture_moves(s), "the clock does not run past beat 301 with the editor shown")

        # 3 beats before the end: 1.4 s of playing, then it waits at beat 528.
        drag(s, slider_x(450), TRANSPORT_Y, slider_x(525) - slider_x(450))
        deadline = time.time() + 10
        while time.time() < deadline and picture_moves(s, wait=0.4):
            pass
        check(not picture_moves(s), "playing did not stop at the timeline's end")
        check(s.running(), "reaching the timeline's end with the editor shown ended the run")

        s.ctrl_t()
        check(s.wait_exit(timeout=10) == 0, "hiding the editor past 301 did not end the run")


if __name__ == "__main__":
    run(main)
