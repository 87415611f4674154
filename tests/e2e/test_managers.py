"""The effect and texture managers in the real program: from a document whose
one event plays an effect without a shader (the screen shows the clear
colour), load an image through the image picker, create a second effect,
give both effects shaders, wire the image and the second effect into the
played effect, and see the picture that wiring gives: the image on the left
half, the second effect's colour on the right. Save as content.dat, start
again from it, and the same picture plays.

Windows are placed by a seeded imgui.ini; widgets are found from that layout
(default font: 7 px per character, frames 19 high, items 8 apart across and
4 down, window padding 8, title bar 19). The image picker is a modal centred
on the screen whose size follows the directory listing, so it is found on a
screenshot by its title bar, the only one in the active colour while it is
open. The GL name the image gets depends on what the program created before
it, so IDs are tried in the "##texture" field until the row's thumbnail
shows the image."""
import os
import struct
import time
import zlib

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import CLEAR_COLOUR, MAIN_TITLE, click, hold_key, near
from harness import Session, check, run

EFFECTS_X, EFFECTS_Y, EFFECTS_W, EFFECTS_H = 0, 140, 760, 570
TEXTURES_X, TEXTURES_Y, TEXTURES_W, TEXTURES_H = 770, 140, 510, 570

IMAGE = (255, 40, 90)          # what pic.png holds, and what the played effect shows of it
THUMBNAIL = (255, 90, 40)      # the same texels drawn by the GUI, channels as stored
SECOND = (51, 230, 77)         # the second effect's constant colour
ACTIVE_TITLE = (41, 74, 122)

HALVES_SHADER = """#version 150
out vec4 colour;
uniform sampler2D tex;
uniform sampler2D tex1;
uniform vec2 resolution;
void main() {
    vec2 uv = gl_FragCoord.xy / resolution;
    colour = uv.x < 0.5 ? vec4(texture(tex, uv).abg, 1.0) : vec4(texture(tex1, uv).rgb, 1.0);
}
"""


def png(width, height, rgb):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def start_document():
    shaders = [(3, "resources\\default.vert", VERTEX_SOURCE, "resources\\halves.frag",
                HALVES_SHADER),
               (4, "resources\\default.vert", VERTEX_SOURCE, "resources\\solid.frag",
                constant_colour_shader(0.2, 0.9, 0.3))]
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [], [], 0, "played", False)], shaders=shaders)


def imgui_ini():
    places = [(MAIN_TITLE, 0, 20, 1280, 110),
              ("Effect Manager", EFFECTS_X, EFFECTS_Y, EFFECTS_W, EFFECTS_H),
              ("Texture Manager", TEXTURES_X, TEXTURES_Y, TEXTURES_W, TEXTURES_H)]
    return "".join(f"[Window][{title}]\nPos={x},{y}\nSize={w},{h}\nCollapsed=0\n\n"
                   for title, x, y, w, h in places).encode()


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
        x = 8 + 46 * 7 + 8
        for label in ["Shader Editor", "Viewport", "Effect Manager"][:index]:
            x += 19 + 4 + len(label) * 7 + 8
        self.click(x + 9, self.SWITCH_ROW_Y)

    # -- texture manager ----------------------------------------------------
    def load_image(self, name):
        self.click(TEXTURES_X + 8 + 39, TEXTURES_Y + 27 + 9)
        shot = self.s.wait_for_screen(lambda s: find_colour(s, ACTIVE_TITLE) is not None)
        check(shot is not None, "the image picker did not open")
        left, top = find_colour(shot, ACTIVE_TITLE)
        # Three lines of listing (".", "..", "pic.png"), then the field and the buttons.
        field_y = top + 19 + 8 + 3 * 17
        self.replace_text(left + 8 + 104, field_y + 9, name)
        self.click(left + 8 + 60, field_y + 23 + 9)
        check(self.s.wait_for_screen(lambda s: find_colour(s, ACTIVE_TITLE) is None
                                     or find_colour(s, ACTIVE_TITLE)[1] != top) is not None,
              "the image picker did not close")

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


def halves(screen):
    return screen.pixel(320, 400), screen.pixel(960, 400)


def shows_picture(screen):
    left, right = halves(screen)
    return near(left, IMAGE) and near(right, SECOND)


def wire_through_the_managers(s, editor):
    editor.switch(2)
    editor.switch(3)
    editor.load_image("pic.png")

    editor.new_effect()
    editor.select_effect(0)
    editor.choose_shader(0)
    found = None
    for texture_id in range(1, 16):
        editor.add_texture(texture_id, 0)
        if near(editor.thumbnail(s.screenshot(), 0), THUMBNAIL):
            found = texture_id
            break
        editor.remove_texture(0, texture_id)
    check(found is not None, "no texture ID showed the loaded image")
    # The played effect itself is left out of the combo: the new effect is its first row.
    editor.add_input_effect(1, 0, 0)

    editor.select_effect(1)
    editor.choose_shader(1)


def main():
    session = Session(resources=False, content=start_document(),
                      files={"imgui.ini": imgui_ini()})
    os.mkdir(os.path.join(session.workdir, "resources"))
    with open(os.path.join(session.workdir, "resources", "pic.png"), "wb") as f:
        f.write(png(8, 8, IMAGE))
    with session as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: near(shot.pixel(640, 400), CLEAR_COLOUR))
              is not None, "an effect without a shader did not leave the clear colour")

        editor = Editor(s)
        s.ctrl_t()
        time.sleep(0.5)
        wire_through_the_managers(s, editor)

        s.ctrl_t()
        shot = s.wait_for_screen(shows_picture)
        if shot is None:
            s.screenshot().save_png("/tmp/tarvik-managers-failure.png")
        check(shot is not None, f"the wiring does not show: halves {halves(s.screenshot())}")

        s.ctrl_t()
        time.sleep(0.5)
        saved_path = os.path.join(s.workdir, "content.dat")
        before = open(saved_path, "rb").read()
        editor.replace_text(72, Editor.FILE_ROW_Y, "content.dat")
        editor.click(8 + 128 + 8 + 18, Editor.FILE_ROW_Y)
        deadline = time.time() + 10
        while open(saved_path, "rb").read() == before and time.time() < deadline:
            time.sleep(0.2)
        saved = open(saved_path, "rb").read()
        check(saved != before and b"pic.png" in saved, "Save did not write content.dat")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")

    with Session(resources=False, content=saved) as s:
        s.wait_window()
        check(s.wait_for_screen(shows_picture) is not None,
              f"the saved document plays something else: halves {halves(s.screenshot())}")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "the second run did not end with status 0")


if __name__ == "__main__":
    run(main)
