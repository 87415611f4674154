"""Sync tracks made in the real program as a user makes them: the editor
(Ctrl+T), "Sync Tracks" from the View menu, a track `fade` added by name,
keys inserted at beats 8 (the Insert key) and 16 (the "Insert key" button),
the second key's value typed as 1, the first key picked by its marker and
given linear interpolation. A shader declaring `uniform float fade;` shows
the track in the Viewport (black before beat 8, grey halfway, white from
16); Save, Ctrl+Z taking back the steps down to the last key, then a
restart from the saved file shows the same picture at the same beats."""
import os
import time

from docfile import single_shader_document
from editor_ui import (FILE_ROW_Y, frame_rate_text, MAIN_X, SLIDER_LEFT, SLIDER_WIDTH, SWITCH_ROW_Y, TRANSPORT_Y,
                       button_after_field, click, hold_key, imgui_ini, menu_bar_entry,
                       viewport_image_centre)
from harness import Session, check, run

FADE_SHADER = ("#version 150\nuniform float fade;\nout vec4 colour;\n"
               "void main() { colour = vec4(fade, fade, fade, 1.0); }\n")

# The "Sync Tracks" window, placed by the seeded settings below the main window.
SYNC_X, SYNC_Y, SYNC_W, SYNC_H = 20, 450, 900, 260
INI = imgui_ini() + (f"[Window][Sync Tracks]\nPos={SYNC_X},{SYNC_Y}\n"
                     f"Size={SYNC_W},{SYNC_H}\nCollapsed=0\n\n").encode()
LEFT = SYNC_X + 8
LINES = [SYNC_Y + 19 + 8 + 23 * i + 9 for i in range(3)]  # centres of the three field lines
NEW_NAME = (LEFT + 100, LINES[0])
ADD_TRACK = (LEFT + 200 + 8 + 35, LINES[0])
INSERT_KEY = (LEFT + 35 + 8 + 200 + 8 + 50 + 8 + 92 + 8 + 39, LINES[1])
# "Key", "at beat" and its field, "value" and its field, "interpolation" and its combo.
BEAT_FIELD_LEFT = LEFT + 3 * 7 + 8 + 7 * 7 + 8
VALUE = (BEAT_FIELD_LEFT + 90 + 8 + 5 * 7 + 8 + 45, LINES[2])
INTERPOLATION = (VALUE[0] + 45 + 8 + 13 * 7 + 8 + 45, LINES[2])
# Its list opens below it: step, linear, smooth, ramp, 17 apart.
LINEAR = (INTERPOLATION[0] - 20, LINES[2] + 10 + 8 + 17 + 6)
# The rows: a bordered child below the lines; a row is two text lines high.
ROWS_TOP = SYNC_Y + 19 + 8 + 23 * 3 + 8
ROW_HEIGHT = 34
FIRST_NAME_CELL = (LEFT + 8 + 30, ROWS_TOP + ROW_HEIGHT // 2)
MARKER_COLOURS = [(230, 179, 0), (255, 153, 0)]  # the style's histogram colours
FRAME_RATE_TEXT = frame_rate_text()    # plain text: a click there edits nothing
PAUSE = (SLIDER_LEFT + SLIDER_WIDTH + 8 + 10, TRANSPORT_Y)


def unsaved_mark(screen):
    """The amber "(unsaved changes)" on the file row, right of its buttons."""
    return any(screen.pixel(x, y) == (255, 204, 77) for x in range(MAIN_X + 300, MAIN_X + 890)
               for y in range(FILE_ROW_Y - 6, FILE_ROW_Y + 6))


def seek(s, beat):
    """Ctrl+click turns the beat slider into a field; the beat is typed."""
    type_number(s, (SLIDER_LEFT + SLIDER_WIDTH // 2, TRANSPORT_Y), str(beat))
    time.sleep(0.3)


def type_number(s, point, text):
    s.xdotool("mousemove", str(point[0]), str(point[1]))
    time.sleep(0.1)
    s.xdotool("keydown", "ctrl", "mousedown", "1")
    time.sleep(0.1)
    s.xdotool("mouseup", "1", "keyup", "ctrl")
    time.sleep(0.2)
    hold_key(s, "ctrl", "a")
    s.xdotool("type", "--delay", "40", text)
    hold_key(s, "Return")


def markers(screen):
    """The x of each key marker drawn on the first row, left to right."""
    xs = sorted({x for x in range(LEFT + 120, SYNC_X + SYNC_W - 8)
                 for y in range(ROWS_TOP, ROWS_TOP + ROW_HEIGHT)
                 if screen.pixel(x, y) in MARKER_COLOURS})
    groups = []
    for x in xs:
        if groups and x - groups[-1][-1] <= 4:
            groups[-1].append(x)
        else:
            groups.append([x])
    return [(g[0] + g[-1]) // 2 for g in groups]


def grey_at(s, beat):
    """The Viewport's grey level at beat, once a frame has shown it."""
    seek(s, beat)
    time.sleep(0.4)
    return s.screenshot().pixel(*viewport_image_centre())


def check_grey(s, beat, want, what):
    pixel = grey_at(s, beat)
    check(all(abs(c - want) <= 6 for c in pixel),
          f"{what}: at beat {beat} the Viewport shows {pixel}, not grey {want}")


def open_editor(s):
    s.wait_window()
    time.sleep(1.0)
    s.ctrl_t()
    time.sleep(0.5)
    click(s, *PAUSE)
    x, y = menu_bar_entry("View")
    click(s, x, y)
    time.sleep(0.3)
    click(s, x + 10, 33 + 23 * 5)  # after the five other windows' switches
    time.sleep(0.3)


def make_tracks(s):
    click(s, *NEW_NAME)
    s.xdotool("type", "--delay", "40", "fade")
    click(s, *ADD_TRACK)
    seek(s, 8)
    click(s, *FIRST_NAME_CELL)
    hold_key(s, "Insert")
    seek(s, 16)
    click(s, *INSERT_KEY)
    type_number(s, VALUE, "1")
    time.sleep(0.3)
    shown = markers(s.screenshot())
    check(len(shown) == 2, f"two keys should show on the row, found markers at {shown}")
    click(s, shown[0], ROWS_TOP + ROW_HEIGHT // 2)
    click(s, *INTERPOLATION)
    time.sleep(0.3)
    click(s, *LINEAR)


def saved_bytes(s, path):
    before = os.stat(path).st_mtime_ns
    click(s, *button_after_field(0))
    deadline = time.time() + 5
    while time.time() < deadline and os.stat(path).st_mtime_ns == before:
        time.sleep(0.1)
    check(os.stat(path).st_mtime_ns != before, "Save wrote nothing")
    return open(path, "rb").read()


def main():
    with Session(content=single_shader_document(FADE_SHADER), files={"imgui.ini": INI}) as s:
        open_editor(s)
        make_tracks(s)
        check(s.wait_for_screen(unsaved_mark) is not None, "the tracks are not shown as unsaved")
        check_grey(s, 4, 0, "before the first key")
        check_grey(s, 12, 128, "halfway along the linear segment")
        check_grey(s, 20, 255, "after the last key")
        saved = saved_bytes(s, os.path.join(s.workdir, "content.dat"))
        check(s.wait_for_screen(lambda sh: not unsaved_mark(sh)) is not None,
              "still unsaved after Save")

        click(s, *FRAME_RATE_TEXT)
        hold_key(s, "ctrl", "z")
        check_grey(s, 12, 0, "Ctrl+Z took back the linear interpolation")
        click(s, *FRAME_RATE_TEXT)
        hold_key(s, "ctrl", "z")
        hold_key(s, "ctrl", "z")
        time.sleep(0.3)
        check(len(markers(s.screenshot())) == 1, "Ctrl+Z did not take back the last key")
        check_grey(s, 20, 0, "without the last key")

    with Session(content=saved, files={"imgui.ini": INI}) as s:
        open_editor(s)
        check(len(markers(s.screenshot())) == 2, "the restarted program lost a key")
        check_grey(s, 4, 0, "after the restart, before the first key")
        check_grey(s, 12, 128, "after the restart, halfway")
        check_grey(s, 20, 255, "after the restart, after the last key")


if __name__ == "__main__":
    run(main)
