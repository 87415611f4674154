"""A timeline laid out from an empty one in the real program: on a document
with one effect and no events the screen shows the clear colour; "New event"
adds an event at the current beat, a right click on its name opens its popup,
choosing the effect there puts the effect's picture on the screen, and after
Save and a restart from the saved file the event still plays it."""
import os
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document, saved_record
from harness import Session, check, run

CLEAR = (115, 140, 153)   # the loop's clear colour (0.45, 0.55, 0.60)
ORANGE = (255, 128, 0)
PROBE = (1200, 660)       # a point no editor window covers

# The main window placed by a seeded imgui.ini. Dear ImGui's default style:
# 7 px per character, frame height 19, item spacing 8 x 4, window padding 8,
# a text line with spacing 17.
WIN_X, WIN_Y, WIN_W, WIN_H = 10, 30, 900, 330
INI = (f"[Window][Quillenmark :: 0.001alpha1]\nPos={WIN_X},{WIN_Y}\n"
       f"Size={WIN_W},{WIN_H}\nCollapsed=0\n").encode()
LEFT = WIN_X + 8
ROW = [WIN_Y + 19 + 8 + 23 * i + 9 for i in range(5)]   # centres of the rows of frames
SAVE = (LEFT + 128 + 8 + 18, ROW[0])
# Transport: the label (24 characters), the slider (65% of the window width),
# then play/pause.
PAUSE = (LEFT + 24 * 7 + 8 + int(WIN_W * 0.65) + 8 + 10, ROW[2])
NEW_EVENT = (LEFT + 35, ROW[4])   # below the end beat row
FIRST_ROW_NAME = (LEFT + 12, ROW[4] + 10 + 4 + 6)   # the timeline child starts below


def popup_points(x, y):
    """The event popup opens at the right click; its lines are the name, the
    "Effect" combo and "Delete event". The combo's list opens right below
    the combo: "<none>", then the document's effects."""
    top = y + 1 + 8
    combo = (x + 110, top + 19 + 4 + 9)
    list_top = top + 19 + 4 + 19
    first_effect = (x + 34, list_top + 8 + 17 + 6)
    return combo, first_effect


def shows(colour):
    def predicate(screen):
        pixel = screen.pixel(*PROBE)
        return all(abs(a - b) <= 2 for a, b in zip(pixel, colour))
    return predicate


def click(s, point, button="1"):
    s.xdotool("mousemove", str(point[0]), str(point[1]), "click", button)
    time.sleep(0.5)


def main():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 128 / 255, 0.0))
    content = document(effects=[(2, [], [], 3, "orange", False)], shaders=[shader])
    with Session(content=content, files={"imgui.ini": INI}) as s:
        s.wait_window()
        check(s.wait_for_screen(shows(CLEAR)), "an empty timeline does not show the clear colour")
        s.ctrl_t()
        time.sleep(0.5)
        click(s, PAUSE)
        click(s, NEW_EVENT)
        check(shows(CLEAR)(s.screenshot()), "an event with no effect drew something")

        click(s, FIRST_ROW_NAME, button="3")
        combo, effect = popup_points(*FIRST_ROW_NAME)
        click(s, combo)
        click(s, effect)
        check(s.wait_for_screen(shows(ORANGE), timeout=5),
              "the event does not play the effect chosen in its popup")

        click(s, (1000, 600))  # closes the popup
        path = os.path.join(s.workdir, "content.dat")
        click(s, SAVE)
        deadline = time.time() + 5
        while time.time() < deadline and open(path, "rb").read() == content:
            time.sleep(0.2)
        saved = open(path, "rb").read()
        events, effect_keys = saved_record(saved)
        check(len(events) == 1 and effect_keys, f"the saved file holds {events}, effects {effect_keys}")
        _key, effect_key, start, end, name = events[0]
        first_effect_key = effect_keys[0]
        check(name == "untitled event", f"the event was saved as {name!r}")
        check(start == int(start) and end == start + 16, f"saved range {start} to {end}")
        check(effect_key == first_effect_key != 0, "the saved event does not name the effect")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")

    with Session(content=saved, files={"imgui.ini": INI}) as s:
        s.wait_window()
        check(s.wait_for_screen(shows(ORANGE), timeout=20),
              "after a restart from the saved file the event does not play")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
