"""The effect and texture managers as the end-to-end tests drive them: a
seeded imgui.ini that places the main window and both managers, the screen
positions of their widgets worked out from that layout, the image picker,
Save from the main window's file row, and PNG files for the picker to load.

Widgets are found from the layout (default font: 7 px per character, frames
19 high, items 8 apart across and 4 down, window padding 8, title bar 19).
The image picker is a modal centred on the screen whose size follows the
directory listing, so it is found on a screenshot by its title bar, the only
one in the active colour while it is open."""
import os
import struct
import time
import zlib

from editor_ui import MAIN_TITLE, click, hold_key
from harness import check

EFFECTS_X, EFFECTS_Y, EFFECTS_W, EFFECTS_H = 0, 140, 760, 570
TEXTURES_X, TEXTURES_Y, TEXTURES_W, TEXTURES_H = 770, 140, 510, 570
ACTIVE_TITLE = (41, 74, 122)


def png(width, height, rgb):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def imgui_ini():
    places = [(MAIN_TITLE, 0, 20, 1280, 110),
              ("Effect Manager", EFFECTS_X, EFFECTS_Y, EFFECTS_W, EFFECTS_H),
              ("Texture Manager", TEXTURES_X, TEXTURES_Y, TEXTURES_W, TEXTURES_H)]
    return "".join(f"[Window][{title}]\nPos={x},{y}\nSize={w},{h}\nCollapsed=0\n\n"
                   for title, x, y, w, h in places).encode()


def find_colour(screen, colour):
    """Top-left corner of the first run of pixels of colour, row by row."""
    for y in range(0, screen.height, 2):
        for x in range(0, screen.width, 4):
            if screen.pixel(x, y) == colour:
                while x > 0 and screen.pixel(x - 1, y) == colour:
                    x -= 1
                while y > 0 and screen.pixel(x, y - 1) == colour:
                    y -= 1
                return x, y
    return None


class Editor:
    """The main window at (0, 20), 1280 x 110, and the two managers."""

    FILE_ROW_Y = 20 + 27 + 9
    SWITCH_ROW_Y = 20 + 27 + 23 + 9
    # Inspector of the effect manager: its content's left edge and top.
    INSPECTOR_X = EFFECTS_X + 8 + 300 + 16
    TOP = EFFECTS_Y + 35
    ITEM_WIDTH = int((EFFECTS_W - 8 - 300 - 16) * 0.65)

    def __init__(self, session):
        self.s = session

    def click(self, x, y):
        click(self.s, int(x), int(y))

    def replace_text(self, x, y, text):
        self.click(x, y)
        hold_key(self.s, "ctrl", "a")
        self.s.xdotool("type", "--delay", "40", text)
        time.sleep(0.3)

    def switch(self, index):
        """Ticks switch 2 "Effect Manager" or 3 "Texture Manager"."""
        x = 8
        for label in ["Shader Editor", "Viewport", "Effect Manager"][:index]:
            x += 19 + 4 + len(label) * 7 + 8
        self.click(x + 9, self.SWITCH_ROW_Y)

    def save(self, name):
        """Types name in the file row, presses Save and returns the bytes
        written, once the file has changed."""
        path = os.path.join(self.s.workdir, name)
        before = open(path, "rb").read() if os.path.exists(path) else None
        self.replace_text(72, self.FILE_ROW_Y, name)
        self.click(8 + 128 + 8 + 18, self.FILE_ROW_Y)
        deadline = time.time() + 10
        while time.time() < deadline:
            if os.path.exists(path) and open(path, "rb").read() != before:
                break
            time.sleep(0.2)
        saved = open(path, "rb").read() if os.path.exists(path) else None
        check(saved is not None and saved != before, f"Save did not write {name}")
        return saved

    # -- texture manager ----------------------------------------------------
    def picker_corner(self):
        """The open picker's top-left corner once it stands still: it sizes
        itself to the listing over its first frames, which a slow frame rate
        makes long enough to be caught on a screenshot."""
        deadline = time.time() + 10
        last = None
        while time.time() < deadline:
            corner = find_colour(self.s.screenshot(), ACTIVE_TITLE)
            if corner is not None and corner == last:
                return corner
            last = corner
            time.sleep(0.2)
        return None

    def load_image(self, name):
        self.click(TEXTURES_X + 8 + 39, TEXTURES_Y + 27 + 9)
        corner = self.picker_corner()
        check(corner is not None, "the image picker did not open")
        left, top = corner
        # The listing (".", "..", then the files), then the field and the buttons.
        lines = 2 + len(os.listdir(os.path.join(self.s.workdir, "resources")))
        field_y = top + 19 + 8 + lines * 17
        self.replace_text(left + 8 + 104, field_y + 9, name)
        self.click(left + 8 + 60, field_y + 23 + 9)
        check(self.s.wait_for_screen(lambda s: find_colour(s, ACTIVE_TITLE) is None
                                     or find_colour(s, ACTIVE_TITLE)[1] != top) is not None,
              "the image picker did not close")

    def pick_texture(self, row):
        """Clicks row of the list below "Load image" and "Delete"."""
        self.click(TEXTURES_X + 8 + 8 + 60, TEXTURES_Y + 27 + 2 * 23 + 8 + 17 * row + 6)

    def delete_texture(self):
        self.click(TEXTURES_X + 8 + 25, TEXTURES_Y + 27 + 23 + 9)

    # -- effect manager -----------------------------------------------------
    def new_effect(self):
        self.click(EFFECTS_X + 16 + 39, EFFECTS_Y + 35 + 9)

    def select_effect(self, row):
        self.click(EFFECTS_X + 100, EFFECTS_Y + 58 + 17 * row + 6)

    def choose_from_combo(self, combo_y, row):
        self.click(self.INSPECTOR_X + self.ITEM_WIDTH // 2, combo_y + 9)
        self.click(self.INSPECTOR_X + self.ITEM_WIDTH // 2, combo_y + 19 + 8 + 17 * row + 6)

    def choose_shader(self, row):
        self.choose_from_combo(self.TOP + 21 + 23, row)

    def texture_row_top(self, row):
        return self.TOP + 115 + 58 * row

    def add_texture(self, texture_id, rows_before):
        y = self.texture_row_top(rows_before) + 9
        self.replace_text(self.INSPECTOR_X + 27, y, str(texture_id))
        self.click(self.INSPECTOR_X + 100 + 8 + 14, y)

    def thumbnail(self, shot, row):
        return shot.pixel(self.INSPECTOR_X + 38 + 48, self.texture_row_top(row) + 27)

    def remove_texture(self, row, texture_id):
        x = self.INSPECTOR_X + (3 + len(str(texture_id))) * 7 + 8 + 96 + 8 + 7
        self.click(x, self.texture_row_top(row) + 9)

    def add_input_effect(self, texture_rows, effect_rows, combo_row):
        combo_y = self.texture_row_top(texture_rows) + 23 + 4 + 17 + 23 * effect_rows
        self.choose_from_combo(combo_y, combo_row)
        self.click(self.INSPECTOR_X + self.ITEM_WIDTH + 8 + 14, combo_y + 9)
