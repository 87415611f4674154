"""Editing on the beat view in the real program, as a user does it: pause,
seek on the ruler, zoom into the timeline with Ctrl + wheel around an
event's start, move the event with Alt held (free, off the grid), drag its
start (snapped back onto a beat), Save, and find the start saved on a whole
beat and the end where Alt left it. Then Shift + drag on the ruler sets a
loop, a click on the ruler seeks into it, and for 10 seconds of play the
beat (which the played shader shows in the picture) stays inside the loop
and goes round it.

The played shader puts the beat in the picture: red its whole part, green
its fraction, blue full so a drawn frame is told from the clear colour."""
import os
import time

from docfile import VERTEX_SOURCE, document, saved_record
from editor_ui import (CONTENT_Y, EMPTY_SPOT, MAIN_W, MAIN_X, ROW, button_after_field, click,
                       drag, hold_key, imgui_ini, outside_gui)
from harness import Session, check, run

BEAT_SHADER = ("#version 150\nuniform float beat;\nout vec4 colour;\n"
               "void main() { colour = vec4(floor(beat) / 255.0, fract(beat), 1.0, 1.0); }\n")

# The timeline under the main window's four rows of frames: "New event" and
# the ruler on one line, then the rows (17 high) in a child region without
# padding whose names take 15% of its width; the lanes end a scroll bar's
# width (14) short of the child's right edge.
RULER_Y = CONTENT_Y + 4 * ROW + 9
ROWS_TOP = CONTENT_Y + 5 * ROW
CHILD_W = MAIN_W - 16
LANE_LEFT = MAIN_X + 8 + CHILD_W * 0.15
LANE_W = CHILD_W - CHILD_W * 0.15 - 14
LAST_BEAT = 528.0


def fit_x(beat):
    """Where beat sits while the whole timeline shows."""
    return int(round(LANE_LEFT + beat * LANE_W / LAST_BEAT))


def row_y(row):
    return ROWS_TOP + 17 * row + 6


def beat_shown(screen):
    red, green, blue = outside_gui(screen)
    return red + green / 255.0 if blue > 200 else None


def hover(s, x, y):
    """Absolute moves reach the GUI only with a relative one after them."""
    s.xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    s.xdotool("mousemove_relative", "--", "1", "0")
    s.xdotool("mousemove_relative", "--", "-1", "0")
    time.sleep(0.2)


def with_key(s, key, action):
    s.xdotool("keydown", key)
    time.sleep(0.1)
    action()
    s.xdotool("keyup", key)
    time.sleep(0.2)


def zoom_in(s, x, y, notches):
    hover(s, x, y)

    def turn():
        for _ in range(notches):
            s.xdotool("click", "4")
            time.sleep(0.05)
    with_key(s, "ctrl", turn)


def production():
    shader = (5, "resources\\default.vert", VERTEX_SOURCE, "resources\\beat.frag", BEAT_SHADER)
    events = [(1, 3, 0.0, LAST_BEAT, "shows the beat"), (2, 3, 40.0, 60.0, "moved")]
    return document(events=events, effects=[(3, [], [], 5, "beat", False)], shaders=[shader])


def edit_and_save(s):
    # Paused at beat 200, far from the event edited.
    click(s, *EMPTY_SPOT)
    hold_key(s, "space")
    click(s, fit_x(200), RULER_Y)
    check(s.wait_for_screen(lambda sh: beat_shown(sh) is not None and
                            abs(beat_shown(sh) - 200) < 1.01, timeout=5) is not None,
          "a click on the ruler did not seek to beat 200")

    # Beat 40 stays under the mouse however far the wheel zooms.
    x40 = fit_x(40)
    zoom_in(s, x40, row_y(1), 12)
    # The bar, grabbed 20 pixels right of the start, moved 17 pixels freely.
    with_key(s, "alt", lambda: drag(s, x40 + 20, row_y(1), 17))
    # The start handle (now 17 pixels right) dragged 30 pixels: onto a beat.
    drag(s, x40 + 17, row_y(1), 30)

    path = os.path.join(s.workdir, "content.dat")
    before = open(path, "rb").read()
    click(s, *button_after_field(0))
    deadline = time.time() + 5
    while time.time() < deadline and open(path, "rb").read() == before:
        time.sleep(0.2)
    events, _effect_keys = saved_record(open(path, "rb").read())
    check(len(events) == 2, f"saved {len(events)} events")
    _key, _effect, start, end, name = events[1]
    check(name == "moved", f"the second event was saved as {name!r}")
    print(f"saved range {start} to {end}")
    check(start == int(start) and 41 <= start <= 46,
          f"the snapped start was saved at {start}, not on a beat near 44")
    check(end != int(end) and 60 < end < 63,
          f"the end moved with Alt held was saved at {end}, not off the grid near 61.4")


def loop_for_ten_seconds(s):
    hold_key(s, "f")   # the whole timeline again
    time.sleep(0.3)
    hover(s, fit_x(100), RULER_Y)
    with_key(s, "shift", lambda: drag(s, fit_x(100), RULER_Y, fit_x(108) - fit_x(100)))
    click(s, fit_x(104), RULER_Y)
    hold_key(s, "space")
    beats = []
    deadline = time.time() + 10
    while time.time() < deadline:
        beat = beat_shown(s.screenshot())
        if beat is not None:
            beats.append(beat)
        time.sleep(0.1)
    print(f"{len(beats)} beats seen from {min(beats):.2f} to {max(beats):.2f}")
    # A screenshot takes most of a second here: a few a loop.
    check(len(beats) >= 8, f"only {len(beats)} frames seen in 10 seconds")
    check(min(beats) >= 98.9 and max(beats) <= 109.1,
          f"the beat left the loop: from {min(beats):.2f} to {max(beats):.2f}")
    jumps = sum(1 for a, b in zip(beats, beats[1:]) if b < a - 2)
    # 10 seconds are 21.7 beats at 130 BPM: the 8-beat loop goes round twice.
    check(jumps >= 2, f"the loop went round {jumps} times in 10 seconds")


def main():
    with Session(content=production(), files={"imgui.ini": imgui_ini(viewport=False)}) as s:
        s.wait_window()
        check(s.wait_for_screen(lambda sh: beat_shown(sh) is not None) is not None,
              "the production never showed the beat")
        s.ctrl_t()
        time.sleep(0.5)
        edit_and_save(s)
        loop_for_ten_seconds(s)
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
