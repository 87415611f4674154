"""Undo and redo in the real program, read back from saved files: a timeline
drag is one step, Ctrl+Z puts the event back where it was and Ctrl+Y (or
Ctrl+Shift+Z) moves it again; Ctrl+Z pressed while the file-name field has
the keyboard belongs to the field and leaves the document alone."""
import os
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import drag, hold_key
from harness import Session, check, run
from test_editor_events import FIRST_ROW_NAME, INI, LEFT, NEW_EVENT, PAUSE, ROW, click
from test_editor_twin_events import end_handle_x, saved_events

FILE_FIELD = (LEFT + 64, ROW[0])
SAVE = (LEFT + 128 + 8 + 18, ROW[0])
# Plain text after the six switches: a click there edits nothing.
FRAME_RATE_TEXT = (LEFT + 690 + 10, ROW[1])


def saved(session, path):
    """Saves and reads the file back, once Save has written it anew."""
    before = os.stat(path).st_mtime_ns
    click(session, SAVE)
    deadline = time.time() + 5
    while time.time() < deadline and os.stat(path).st_mtime_ns == before:
        time.sleep(0.1)
    check(os.stat(path).st_mtime_ns != before, "Save wrote nothing")
    return saved_events(open(path, "rb").read())


def main():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag",
              constant_colour_shader(1.0, 0.5, 0.0))
    content = document(events=[(1, 2, 0.0, 16.0, "intro")],
                       effects=[(2, [], [], 3, "orange", False)], shaders=[shader])
    with Session(content=content, files={"imgui.ini": INI}) as s:
        s.wait_window()
        s.ctrl_t()
        time.sleep(0.5)
        click(s, PAUSE)
        path = os.path.join(s.workdir, "content.dat")
        original = (0.0, 16.0, "intro")

        # One drag of ten mouse moves, then a new event: two steps.
        row_y = FIRST_ROW_NAME[1]
        drag(s, end_handle_x(s.screenshot(), row_y), row_y, 120)
        click(s, NEW_EVENT)
        edited = saved(s, path)
        check(len(edited) == 2, f"after the drag and New event the file holds {edited}")
        moved = edited[0]
        check(moved[0] == 0.0 and moved[1] >= 40.0, f"the drag left the event at {moved}")

        # Ctrl+Z inside the file-name field is the field's; then one outside.
        click(s, FILE_FIELD)
        hold_key(s, "ctrl", "z")
        click(s, FRAME_RATE_TEXT)
        hold_key(s, "ctrl", "z")
        events = saved(s, path)
        check(events == [moved], f"one undo outside the field should leave {[moved]}: {events}")

        hold_key(s, "ctrl", "z")
        events = saved(s, path)
        check(events == [original], f"undoing the drag should restore {original}: {events}")

        hold_key(s, "ctrl", "y")
        events = saved(s, path)
        check(events == [moved], f"Ctrl+Y should redo the drag to {moved}: {events}")

        hold_key(s, "ctrl", "y")
        hold_key(s, "ctrl", "z")
        hold_key(s, "ctrl", "z")
        hold_key(s, "ctrl", "shift", "z")
        events = saved(s, path)
        check(events == [moved], f"Ctrl+Shift+Z should redo the drag to {moved}: {events}")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
