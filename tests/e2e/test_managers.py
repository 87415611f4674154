"""The effect and texture managers in the real program: from a document whose
one event plays an effect without a shader (the screen shows the clear
colour), load an image through the image picker, create a second effect,
give both effects shaders, wire the image and the second effect into the
played effect, and see the picture that wiring gives: the image on the left
half, the second effect's colour on the right. Save as content.dat, start
again from it, and the same picture plays.

Windows are placed by a seeded imgui.ini and widgets found from that layout
(managers_ui). The GL name the image gets depends on what the program created before
it, so IDs are tried in the "##texture" field until the row's thumbnail
shows the image."""
import os
import time

from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import CLEAR_COLOUR, near
from harness import Session, check, run
from managers_ui import Editor, imgui_ini, png

IMAGE = (255, 40, 90)          # what pic.png holds, and what the played effect shows of it
THUMBNAIL = (255, 90, 40)      # the same texels drawn by the GUI, channels as stored
SECOND = (51, 230, 77)         # the second effect's constant colour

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


def start_document():
    shaders = [(3, "resources\\default.vert", VERTEX_SOURCE, "resources\\halves.frag",
                HALVES_SHADER),
               (4, "resources\\default.vert", VERTEX_SOURCE, "resources\\solid.frag",
                constant_colour_shader(0.2, 0.9, 0.3))]
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [], [], 0, "played", False)], shaders=shaders)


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
        saved = editor.save("content.dat")
        check(b"pic.png" in saved, "the saved content.dat does not hold the image")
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
