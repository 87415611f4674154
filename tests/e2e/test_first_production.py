"""A newcomer's first production, made in the real program from an empty
directory (no resources/, no document) the way the README's tour makes it:
Ctrl+T, File > New, the Shader Editor's New (its template compiles and
draws), an effect in the Effect Manager using it, "New event" with its start
and end typed in the event popup (0 and 32) (Ctrl+click) and its effect chosen there,
"End at the last event", then Save. The saved file is read back (one event on
0..32 playing the effect, end beat 32), replayed by `tarvik first.demo` in
another empty directory (a picture that moves with the beat, drawn from the
sources the document carries), and exported without --to: the export holds
exactly beats 0 to 32, and its first and last frames are drawn."""
import math
import os
import shutil
import struct
import time

from docfile import saved_record, sections_of
from editor_ui import choose_file_menu, click, hold_key
from exports import exported, probe, rgb_frames, workdir
from harness import Session, check, run

MAIN = "Quillenmark :: 0.001alpha1"
# The main window across the top, the Shader Editor and the Effect Manager
# side by side below it (default font: 7 px a character, frames 19 high,
# items 8 apart across and 4 down, window padding 8, title bar 19).
PLACES = [(MAIN, 0, 20, 1280, 250), ("Shader Editor", 0, 280, 640, 440),
          ("Effect Manager", 640, 280, 640, 440)]
INI = "".join(f"[Window][{title}]\nPos={x},{y}\nSize={w},{h}\nCollapsed=0\n\n"
              for title, x, y, w, h in PLACES).encode()
ROWS = [20 + 19 + 8 + 23 * i + 9 for i in range(5)]   # file, switches, transport, end, New event
FILE_FIELD, SAVE = (70, ROWS[0]), (161, ROWS[0])
SHADER_EDITOR_SWITCH, EFFECT_MANAGER_SWITCH = (17, ROWS[1]), (226, ROWS[1])
END_AT_LAST_EVENT, NEW_EVENT = (231, ROWS[3]), (43, ROWS[4])
FIRST_ROW_NAME = (20, ROWS[4] + 22)
# An empty document's Shader Editor: one line of text, then "New".
NEW_PROGRAM = (26, 280 + 19 + 8 + 17 + 4 + 9)
# The Effect Manager: "New effect" atop its list, the list's first row, and
# the inspector's "Shader" combo with its list below it.
NEW_EFFECT, FIRST_EFFECT = (695, 324), (740, 344)
SHADER_COMBO = (1066, 368)
FIRST_SHADER = (1066, 368 + 10 + 8 + 6)
# The event popup opens at the right click: name, "Effect" combo, "Start",
# "End"; the combo's list ("<none>", then the effects) opens below it.
POPUP_TOP = FIRST_ROW_NAME[1] + 1 + 8


def popup_line(i):
    return FIRST_ROW_NAME[0] + 110, POPUP_TOP + 23 * i + 9


POPUP_FIRST_EFFECT = (FIRST_ROW_NAME[0] + 34, POPUP_TOP + 19 + 4 + 19 + 8 + 17 + 6)
EMPTY_SPOT = (900, ROWS[4])        # right of "New event": nothing but the window
CLEAR = (115, 140, 153)
MENU_BAR = (36, 36, 36)
END_BEAT, FPS = 32.0, 30
FRAMES = math.ceil(END_BEAT * 60 / 130 * FPS)


def type_number(s, at, text):
    """Ctrl+click turns a beat field into a text field (a double-click does
    too, but two clicks inside one slow frame are one): its text replaced,
    then Enter held so Dear ImGui sees it."""
    s.xdotool("mousemove", str(at[0]), str(at[1]))
    time.sleep(0.2)
    s.xdotool("keydown", "ctrl")
    s.xdotool("mousedown", "1")
    time.sleep(0.2)
    s.xdotool("mouseup", "1")
    time.sleep(0.2)
    s.xdotool("keyup", "ctrl")
    time.sleep(0.3)
    hold_key(s, "ctrl", "a")
    s.xdotool("type", "--delay", "60", text)
    time.sleep(0.2)
    hold_key(s, "Return")
    time.sleep(0.4)


def show_editor(s):
    """Ctrl+T once the production plays, until the main menu bar shows."""
    s.wait_window()
    check(s.wait_for_screen(lambda shot: shot.pixel(640, 360) != (0, 0, 0), timeout=30)
          is not None, "the production never showed")
    for _ in range(3):
        s.ctrl_t()
        if s.wait_for_screen(lambda shot: shot.pixel(640, 10) == MENU_BAR) is not None:
            time.sleep(0.3)
            return
    check(False, "Ctrl+T did not show the editor")


def make_production(s):
    show_editor(s)
    choose_file_menu(s, "New")
    time.sleep(0.5)
    click(s, *SHADER_EDITOR_SWITCH)
    time.sleep(0.5)
    click(s, *NEW_PROGRAM)
    click(s, *EFFECT_MANAGER_SWITCH)
    time.sleep(0.5)
    click(s, *NEW_EFFECT)
    click(s, *FIRST_EFFECT)
    click(s, *SHADER_COMBO)
    click(s, *FIRST_SHADER)
    click(s, *NEW_EVENT)
    s.xdotool("mousemove", str(FIRST_ROW_NAME[0]), str(FIRST_ROW_NAME[1]), "click", "3")
    time.sleep(0.6)
    click(s, *popup_line(1))
    click(s, *POPUP_FIRST_EFFECT)
    type_number(s, popup_line(2), "0")
    type_number(s, popup_line(3), "32")
    click(s, *EMPTY_SPOT)          # closes the popup
    click(s, *END_AT_LAST_EVENT)
    click(s, *FILE_FIELD)
    hold_key(s, "ctrl", "a")
    s.xdotool("type", "--delay", "40", "first.demo")
    click(s, *SAVE)
    path = os.path.join(s.workdir, "first.demo")
    deadline = time.time() + 10
    while not os.path.exists(path) and time.time() < deadline:
        time.sleep(0.2)
    check(os.path.exists(path), "Save did not write first.demo")
    time.sleep(0.3)
    return open(path, "rb").read()


def check_saved(data):
    """One event on 0..32 playing the one effect, which draws with the one
    program; the end beat section says 32."""
    events, effect_keys = saved_record(data)
    check(len(events) == 1, f"the saved file holds {len(events)} events")
    _key, effect, start, end, _name = events[0]
    check((start, end) == (0.0, END_BEAT), f"the event runs from {start} to {end}, not 0 to 32")
    check(effect_keys == [effect], "the event does not play the saved effect")
    end_beats = [body for tag, _version, body in sections_of(data) if tag == b"ENDB"]
    check(end_beats == [struct.pack("<f", END_BEAT)], "the saved file does not end at beat 32")
    check(b"untitled.frag" in data and b"uniform float beat" in data,
          "the saved file lacks the template program")


def moving_picture(s):
    """Two screenshots a beat apart in the middle of the screen differ, and
    neither is the clear colour: the template draws and moves with the beat."""
    s.wait_window()
    time.sleep(1.0)
    first = s.screenshot()
    time.sleep(0.5)
    second = s.screenshot()
    points = [(x, y) for x in range(100, 1280, 150) for y in range(100, 720, 150)]
    drawn = sum(1 for p in points if first.pixel(*p) != CLEAR)
    moved = sum(1 for p in points if first.pixel(*p) != second.pixel(*p))
    check(drawn > len(points) // 2, f"only {drawn} of {len(points)} points show a picture")
    check(moved > len(points) // 4, f"only {moved} of {len(points)} points moved")


def exported_beats_0_to_32(data):
    work = workdir(None)
    try:
        with open(os.path.join(work, "first.demo"), "wb") as f:
            f.write(data)
        exported(work, "clip.mp4", "first.demo", "--size", "64x36", "--fps", str(FPS))
        clip = os.path.join(work, "clip.mp4")
        video = [v for v in probe(clip) if v["codec_type"] == "video"][0]
        check(int(video["nb_read_frames"]) == FRAMES,
              f"the export has {video['nb_read_frames']} frames, not {FRAMES} (beats 0 to 32)")
        frames = rgb_frames(clip, 64, 36)
        for name, frame in (("first", frames[0]), ("last", frames[-1])):
            centre = frame[(18 * 64 + 32) * 3:(18 * 64 + 32) * 3 + 3]
            check(max(abs(a - b) for a, b in zip(centre, CLEAR)) > 8 or len(set(frame)) > 8,
                  f"the {name} frame shows nothing drawn")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    with Session(resources=False, files={"imgui.ini": INI}) as s:
        data = make_production(s)
        check_saved(data)
        s.key("Escape")
        check(s.wait_exit(20) == 0, "the program did not quit cleanly after Save")
    with Session(resources=False, files={"first.demo": data}, args=["first.demo"]) as s:
        moving_picture(s)
    exported_beats_0_to_32(data)
    print(f"made, saved, replayed and exported a first production: {FRAMES} frames, beats 0 to 32")


if __name__ == "__main__":
    run(main)
