"""Two events made with "New event" carry the same name; each is still a
widget of its own: dragging the end handle of the second moves that event
only, as the saved file shows (the first keeps the range it was made with)."""
import os
import struct
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import drag
from harness import Session, check, run
from test_editor_events import (CLEAR, FIRST_ROW_NAME, INI, NEW_EVENT, PAUSE, SAVE, WIN_X,
                                click, shows)

ROW_HEIGHT = 17


def saved_events(data):
    """(start, end, name) of every event in a document file."""
    count = struct.unpack_from("<I", data, 0)[0]
    at, events = 4, []
    for _ in range(count):
        _key, _effect, start, end, length = struct.unpack_from("<IIffI", data, at)
        at += 20
        events.append((start, end, data[at:at + length].decode()))
        at += length
    return events


def end_handle_x(screen, y):
    """The centre of a row's rightmost handle, found by the handles' blue."""
    blue = [x for x in range(WIN_X + 100, WIN_X + 890)
            if screen.pixel(x, y)[2] > 100 and screen.pixel(x, y)[2] > screen.pixel(x, y)[0] + 40]
    check(blue, f"no handle drawn on the row at y={y}")
    return max(blue) - 5


def save(session, path, previous):
    click(session, SAVE)
    deadline = time.time() + 5
    while time.time() < deadline and open(path, "rb").read() == previous:
        time.sleep(0.2)
    return open(path, "rb").read()


def main():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 0.5, 0.0))
    content = document(effects=[(2, [], [], 3, "orange", False)], shaders=[shader])
    with Session(content=content, files={"imgui.ini": INI}) as s:
        s.wait_window()
        check(s.wait_for_screen(shows(CLEAR)), "the empty production never showed")
        s.ctrl_t()
        time.sleep(0.5)
        click(s, PAUSE)
        click(s, NEW_EVENT)
        click(s, NEW_EVENT)
        path = os.path.join(s.workdir, "content.dat")
        made = saved_events(save(s, path, content))
        check(len(made) == 2 and made[0] == made[1], f"the two new events are {made}")
        check(made[0][2] == "untitled event", f"new events are named {made[0][2]!r}")

        second_row_y = FIRST_ROW_NAME[1] + ROW_HEIGHT
        handle = end_handle_x(s.screenshot(), second_row_y)
        drag(s, handle, second_row_y, 120)
        moved = saved_events(save(s, path, open(path, "rb").read()))
        check(moved[0] == made[0], f"the first event moved too: {made[0]} -> {moved[0]}")
        check(moved[1][0] == made[1][0] and moved[1][1] >= made[1][1] + 40,
              f"the dragged event went from {made[1]} to {moved[1]}")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
