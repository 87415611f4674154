"""Editing in another editor: the real program plays a document whose one
effect draws its shader's colour on the left half and its image on the
right (an image reads as .abgr in this engine). A script saves the shader file as most editors do (a new file renamed
over the old one) with another colour, and the left half turns to it; a
broken source prints its compile log and the picture stays; an image file
replaced on disk changes what the right half samples. The whole resources
directory replaced (deleted or moved away and made again, as a checkout or
`rsync --delete` does) is followed again. Started with --no-watch, the same
rename changes nothing."""
import os
import shutil
import subprocess
import time

from docfile import VERTEX_SOURCE, document
from harness import Session, check, run

LEFT, RIGHT = (320, 360), (960, 360)
RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)


def half_and_half(r, g, b):
    return ("#version 150\nout vec4 colour;\nuniform sampler2D tex;\nuniform vec2 resolution;\n"
            "void main() {\n"
            f"  colour = gl_FragCoord.x < resolution.x / 2.0 ? vec4({r}, {g}, {b}, 1.0)\n"
            "                                              : texture(tex, vec2(0.5)).abgr;\n}\n")


def png(colour):
    return subprocess.run(["/usr/bin/convert", "-size", "8x8", f"xc:rgb{colour}", "png:-"],
                          capture_output=True, check=True).stdout


def production():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\hot.frag",
              half_and_half(1, 0, 0))
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [1], [], 3, "hot", False)], shaders=[shader],
                    textures=[("resources\\pic.png", png(WHITE))])


def files():
    return {"resources/hot.frag": half_and_half(1, 0, 0).encode(),
            "resources/pic.png": png(WHITE)}


def save_by_rename(session, name, data):
    """As most editors save: a new file beside the old one, renamed over it."""
    path = os.path.join(session.workdir, "resources", name)
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.rename(path + ".part", path)


def showing(left, right):
    return lambda shot: shot.pixel(*LEFT) == left and shot.pixel(*RIGHT) == right


def test():
    with Session(content=production(), files=files()) as s:
        s.wait_window()
        check(s.wait_for_screen(showing(RED, WHITE), timeout=20), "the production never showed")

        save_by_rename(s, "hot.frag", half_and_half(0, 1, 0).encode())
        check(s.wait_for_screen(showing(GREEN, WHITE), timeout=5),
              "the screen did not follow the shader file renamed into place")

        save_by_rename(s, "hot.frag", (half_and_half(0, 0, 1) + "oops\n").encode())
        s.wait_for_line(lambda line: "oops" in line or "syntax error" in line, timeout=5)
        time.sleep(0.5)
        check(showing(GREEN, WHITE)(s.screenshot()),
              "a broken source did not keep the last good picture")

        save_by_rename(s, "pic.png", png(BLUE))
        check(s.wait_for_screen(showing(GREEN, BLUE), timeout=5),
              "the image replaced on disk did not reach what the effect samples")
        check(any("Reloaded image resources\\pic.png" in line for line in s.output()),
              "the image reload was not reported")

        resources = os.path.join(s.workdir, "resources")
        ways_away = ((lambda: shutil.rmtree(resources), (1, 0, 0), RED),
                     (lambda: os.rename(resources, os.path.join(s.workdir, "old")), (0, 1, 0),
                      GREEN))
        for go_away, rgb, seen in ways_away:
            go_away()
            os.mkdir(resources)
            save_by_rename(s, "hot.frag", half_and_half(*rgb).encode())
            check(s.wait_for_screen(showing(seen, BLUE), timeout=5),
                  "the shader file was not followed in the resources made again")

    with Session(content=production(), files=files(), args=["--no-watch"]) as s:
        s.wait_window()
        check(s.wait_for_screen(showing(RED, WHITE), timeout=20), "the production never showed")
        save_by_rename(s, "hot.frag", half_and_half(0, 1, 0).encode())
        time.sleep(1.5)
        check(showing(RED, WHITE)(s.screenshot()), "--no-watch still followed the file")


if __name__ == "__main__":
    run(test)
