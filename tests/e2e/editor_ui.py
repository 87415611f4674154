"""The editor as the end-to-end tests drive it: a seeded imgui.ini that puts
the main window (and the viewport window) where the tests expect them, the
screen positions of the main window's widgets worked out from that layout,
and mouse and keyboard input in the forms that reach Dear ImGui 1.86 under
Xvfb (relative moves for drags, keys held for a tenth of a second).

Layout of the default font and style: 7 pixels per character, frames 19
high, items 8 apart across and 4 down, window padding 8, title bar 19.
The switches open the row; the frame rate follows them, so they stay put
whatever it reads."""
import time

from harness import check

MAIN_TITLE = "Quillenmark :: 0.001alpha1"
MAIN_X, MAIN_Y, MAIN_W, MAIN_H = 20, 40, 900, 400
VIEWPORT_X, VIEWPORT_Y, VIEWPORT_W, VIEWPORT_H = 960, 420, 300, 220
CLEAR_COLOUR = (115, 140, 153)

ROW = 19 + 4
CONTENT_Y = MAIN_Y + 19 + 8
FILE_ROW_Y = CONTENT_Y + 9
SWITCH_ROW_Y = CONTENT_Y + ROW + 9
TRANSPORT_Y = CONTENT_Y + 2 * ROW + 9
SLIDER_LEFT = MAIN_X + 8 + 24 * 7 + 8
SLIDER_WIDTH = int(MAIN_W * 0.65)
# The end beat row, under the transport: "End beat" (78 + 4 + 8 * 7), "End
# at the last event" (21 * 7 + 8), then the tempo fields, 65 wide each.
END_ROW_Y = CONTENT_Y + 3 * ROW + 9
TEMPO_X = MAIN_X + 8 + 138 + 8 + 155 + 8 + 32
BEAT_ZERO_X = TEMPO_X + 33 + 4 + 5 * 7 + 8 + 32
# Below the timeline (10 rows of 17) and its ribbon: nothing but the window.
EMPTY_SPOT = (MAIN_X + MAIN_W // 2, MAIN_Y + MAIN_H - 30)


def imgui_ini(viewport=True):
    """Window places for the program's own settings file."""
    text = (f"[Window][{MAIN_TITLE}]\nPos={MAIN_X},{MAIN_Y}\n"
            f"Size={MAIN_W},{MAIN_H}\nCollapsed=0\n\n")
    if viewport:
        text += (f"[Window][Viewport]\nPos={VIEWPORT_X},{VIEWPORT_Y}\n"
                 f"Size={VIEWPORT_W},{VIEWPORT_H}\nCollapsed=0\n\n")
    return text.encode()


def file_field():
    return MAIN_X + 8 + 64, FILE_ROW_Y


def button_after_field(index):
    """Centre of Save (0), Load (1) or "Import music.mp3" (2)."""
    widths = [4 * 7 + 8, 4 * 7 + 8, 16 * 7 + 8]
    x = MAIN_X + 8 + 128 + 8
    for w in widths[:index]:
        x += w + 8
    return x + widths[index] // 2, FILE_ROW_Y


def switch_box(index):
    """Centre of the checkbox square of switch 0 "Shader Editor", 1 "Viewport",
    2 "Effect Manager", 3 "Texture Manager", 4 "Demo Window", 5 "Sync Tracks"."""
    labels = ["Shader Editor", "Viewport", "Effect Manager", "Texture Manager", "Demo Window"]
    x = MAIN_X + 8
    for label in labels[:index]:
        x += 19 + 4 + len(label) * 7 + 8
    return x + 9, SWITCH_ROW_Y


def frame_rate_text():
    """A point on the frame rate, plain text after the six switches: a click
    there edits nothing."""
    return MAIN_X + 8 + 690 + 10, SWITCH_ROW_Y


def slider_x(beat):
    """Where a click puts the slider's value at beat (grab 10 wide, inset 2)."""
    usable = SLIDER_WIDTH - 4 - 10
    return int(round(SLIDER_LEFT + 2 + 5 + usable * beat / 528.0))


def viewport_image_centre():
    width = VIEWPORT_W - 16
    height = width * 9 / 16
    return (VIEWPORT_X + 8 + width // 2, int(VIEWPORT_Y + 19 + 8 + height / 2))


def outside_gui(screen):
    """A spot left of the viewport window and below the main window."""
    return screen.pixel(MAIN_X + 100, MAIN_Y + MAIN_H + 150)


def near(colour, want, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def click(session, x, y):
    session.xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    session.xdotool("mousedown", "1")
    time.sleep(0.1)
    session.xdotool("mouseup", "1")
    time.sleep(0.2)


def drag(session, x, y, dx, steps=10):
    """Press at (x, y), move by dx in relative steps, release."""
    session.xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    session.xdotool("mousedown", "1")
    time.sleep(0.1)
    for i in range(steps):
        step = dx * (i + 1) // steps - dx * i // steps
        session.xdotool("mousemove_relative", "--", str(step), "0")
        time.sleep(0.05)
    time.sleep(0.1)
    session.xdotool("mouseup", "1")
    time.sleep(0.2)


def hold_key(session, *keys):
    """Keys pressed in order, held a tenth of a second, released in reverse."""
    for key in keys:
        session.xdotool("keydown", key)
    time.sleep(0.1)
    for key in reversed(keys):
        session.xdotool("keyup", key)
    time.sleep(0.1)


def type_number(session, x, y, text):
    """Ctrl+click turns a drag field into a text field: text, then Enter."""
    session.xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    session.xdotool("keydown", "ctrl")
    session.xdotool("mousedown", "1")
    time.sleep(0.1)
    session.xdotool("mouseup", "1")
    session.xdotool("keyup", "ctrl")
    time.sleep(0.2)
    hold_key(session, "ctrl", "a")
    session.xdotool("type", "--delay", "40", text)
    hold_key(session, "Return")
    time.sleep(0.2)


SLIDER_GRAB = (61, 133, 224)


def wait_for_slider(session, timeout=20.0):
    """Waits until the main window's beat slider is drawn (its grab shows on
    the transport row), so a click meant for it is not lost."""
    def shows_grab(screen):
        return any(near(screen.pixel(x, TRANSPORT_Y), SLIDER_GRAB)
                   for x in range(SLIDER_LEFT, SLIDER_LEFT + SLIDER_WIDTH, 2))
    check(session.wait_for_screen(shows_grab, timeout=timeout) is not None,
          "the editor's beat slider never showed")


def type_file_name(session, name):
    """Replaces the file-name field's text."""
    click(session, *file_field())
    hold_key(session, "ctrl", "a")
    session.xdotool("type", "--delay", "40", name)
    time.sleep(0.2)


def show_editor(session, production_colour):
    """Waits for the production, then Ctrl+T, then for the main window."""
    check(session.wait_for_screen(lambda s: near(s.pixel(MAIN_X + MAIN_W // 2, MAIN_Y + 200),
                                                 production_colour)) is not None,
          "the production never showed")
    session.ctrl_t()
    check(session.wait_for_screen(lambda s: not near(s.pixel(MAIN_X + MAIN_W // 2, MAIN_Y + 200),
                                                     production_colour)) is not None,
          "Ctrl+T did not show the editor")
    time.sleep(0.3)


# The main menu bar: its labels start 13 px in and stand 16 apart (twice the
# item spacing), the greyed title first; its text row is centred at y 9. An
# open menu lists its items 17 apart from y 33; a separator adds 4.
MENU_BAR_Y = 9
FILE_MENU_ITEMS = ["New", "Load", "Save", "Export Demo"]


def menu_bar_entry(label):
    """Centre of "File" or "View" on the main menu bar."""
    x = 13
    for before in [MAIN_TITLE, "File", "View"]:
        if before == label:
            return x + len(label) * 7 // 2, MENU_BAR_Y
        x += len(before) * 7 + 16
    raise ValueError(label)


def choose_file_menu(session, item):
    """Opens the File menu and chooses item, one of FILE_MENU_ITEMS."""
    left, _ = menu_bar_entry("File")
    click(session, left, MENU_BAR_Y)
    time.sleep(0.3)  # the menu is placed in its second frame
    index = FILE_MENU_ITEMS.index(item)
    click(session, left + 10, 33 + 17 * index + (4 if index == 3 else 0))
