"""A texture an effect samples, deleted in the Texture Manager, stays gone
after Save and a restart. The document holds one image, wired as the played
effect's texture input. In the editor the image is deleted and two other
images are loaded through the image picker; the played effect then shows
no image. Saved as content.dat and started again, it must show that same
picture, not one of the images loaded after the delete (which take the
deleted image's place among the document's textures).

The played effect shows the sampled texel's green and blue channels in red
and green over a fixed blue, so each image gives its own colour and a frame
of the effect without an image is still told from the clear colour."""
import os
import time

from docfile import VERTEX_SOURCE, document
from editor_ui import CLEAR_COLOUR, near
from harness import Session, check, run
from managers_ui import Editor, imgui_ini, png

SHADER = """#version 150
out vec4 colour;
uniform sampler2D tex;
void main() {
    vec4 texel = texture(tex, vec2(0.5));
    colour = vec4(texel.g, texel.b, 0.8, 1.0);
}
"""
# Pixels of the images (red, green, blue) and what the played effect shows of
# each: the texture's green and blue channels hold the file's blue and green.
DELETED = (255, 200, 40)
LOADED = {"b.png": (255, 40, 200), "c.png": (255, 120, 120)}
SAMPLES = [(160, 600), (640, 400), (1100, 650)]


def shown(image):
    return (image[2], image[1], 204)


def start_document():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\sampled.frag", SHADER)
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [1], [], 3, "played", False)], shaders=[shader],
                    textures=[("resources\\deleted.png", png(8, 8, DELETED))])


def picture(screen):
    """The colour the screen shows all over, or None when it is not one colour."""
    colours = [screen.pixel(x, y) for x, y in SAMPLES]
    return colours[0] if all(near(c, colours[0]) for c in colours) else None


def which_image(colour):
    for name, image in [("the deleted image", DELETED), *LOADED.items()]:
        if colour is not None and near(colour, shown(image)):
            return name
    return None


def settled_picture(s, what):
    """The picture the effect shows once it is drawn (one colour, not the
    clear colour), checked again a second later."""
    shot = s.wait_for_screen(lambda shot: picture(shot) is not None
                             and not near(picture(shot), CLEAR_COLOUR))
    check(shot is not None, f"{what}: the effect did not fill the screen with one colour")
    time.sleep(1.0)
    colour = picture(shot)
    again = picture(s.screenshot())
    check(again is not None and near(again, colour),
          f"{what}: the picture changed from {colour} to {again}")
    return colour


def main():
    session = Session(resources=False, content=start_document(),
                      files={"imgui.ini": imgui_ini()})
    os.mkdir(os.path.join(session.workdir, "resources"))
    for name, image in LOADED.items():
        with open(os.path.join(session.workdir, "resources", name), "wb") as f:
            f.write(png(8, 8, image))

    with session as s:
        s.wait_window()
        check(s.wait_for_screen(lambda shot: which_image(picture(shot)) == "the deleted image")
              is not None, "the played effect did not show the document's image: "
              f"{[s.screenshot().pixel(x, y) for x, y in SAMPLES]}")

        editor = Editor(s)
        s.ctrl_t()
        time.sleep(0.5)
        editor.switch(3)
        editor.pick_texture(0)
        editor.delete_texture()
        for name in LOADED:
            editor.load_image(name)

        s.ctrl_t()
        check(s.wait_for_screen(lambda shot: picture(shot) is not None
                                and which_image(picture(shot)) != "the deleted image")
              is not None, "the played effect still shows the deleted image")
        live = settled_picture(s, "live after the delete")
        check(which_image(live) is None, f"live, the effect shows {which_image(live)} {live}")

        s.ctrl_t()
        time.sleep(0.5)
        saved = editor.save("content.dat")
        check(all(name.encode() in saved for name in LOADED)
              and b"deleted.png" not in saved,
              "the saved content.dat does not hold exactly the two loaded images")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")

    with Session(resources=False, content=saved) as s:
        s.wait_window()
        restarted = settled_picture(s, "started from the saved file")
        check(near(restarted, live),
              f"started from the saved file, the effect shows {restarted} "
              f"({which_image(restarted) or 'no image of the test'}); live it showed {live}")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "the second run did not end with status 0")


if __name__ == "__main__":
    run(main)
