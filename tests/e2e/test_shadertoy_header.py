"""A ShaderToy image shader pasted into the shader editor runs once "Add
ShaderToy header" is pressed: its own mainImage signature (renamed
parameters, no "in") compiles, and iResolution has ShaderToy's vec3. Pressing
the button again leaves one header, as the saved file shows. In the Viewport
window, a button held on the picture reaches iMouse in the picture's pixels
with y growing upwards.

The Shader Editor window is placed by the seeded imgui.ini; its second row
holds "Auto recompile" (a 19-pixel box, 4 of spacing and 14 characters of 7
pixels), "Load", "Save" and "Add ShaderToy header", 8 pixels apart, each
button 8 pixels wider than its label."""
import os
import time

from docfile import constant_colour_shader, single_shader_document
from editor_ui import MAIN_H, MAIN_TITLE, MAIN_W, MAIN_X, MAIN_Y, click, hold_key, near, switch_box
from harness import Session, check, run

GREEN = (0, 255, 0)
LEFT_COLOUR = (255, 128, 255)
RIGHT_COLOUR = (0, 128, 255)

EDITOR_X, EDITOR_Y, EDITOR_W, EDITOR_H = 700, 40, 560, 400
SECOND_ROW_Y = EDITOR_Y + 19 + 8 + 19 + 4 + 9
HEADER_BUTTON = (EDITOR_X + 8 + 121 + 8 + 36 + 8 + 36 + 8 + 148 // 2, SECOND_ROW_Y)
SAVE_BUTTON = (EDITOR_X + 8 + 121 + 8 + 36 + 8 + 36 // 2, SECOND_ROW_Y)
SOURCE_FIELD = (EDITOR_X + EDITOR_W // 2, EDITOR_Y + EDITOR_H - 60)
# Below both windows (and right of the viewport's place), either side of the
# picture's middle.
LEFT_SPOT, RIGHT_SPOT = (400, 650), (1000, 650)
VIEWPORT_X, VIEWPORT_Y, VIEWPORT_W, VIEWPORT_H = 20, 460, 300, 220
# The picture fills the viewport's content width at 16:9 below the title bar.
PICTURE_X, PICTURE_Y = VIEWPORT_X + 8, VIEWPORT_Y + 19 + 8
PICTURE_W = VIEWPORT_W - 16
PICTURE_H = PICTURE_W * 9 / 16
PRESS = (PICTURE_X + PICTURE_W // 2, int(PICTURE_Y + PICTURE_H / 2))

# While a button is held: red left of the pointer, green below it.
SHADER = ("void mainImage(out vec4 O, vec2 I) { O = iMouse.z > 0. ? vec4(step(I, iMouse.xy), 0., "
          "1.) : vec4(step(I.x, iResolution.x * 0.5), 0.5, iResolution.z, 1.0); }")


def imgui_ini():
    return (f"[Window][{MAIN_TITLE}]\nPos={MAIN_X},{MAIN_Y}\nSize={MAIN_W},{MAIN_H}\n"
            f"Collapsed=0\n\n"
            f"[Window][Shader Editor]\nPos={EDITOR_X},{EDITOR_Y}\nSize={EDITOR_W},{EDITOR_H}\n"
            f"Collapsed=0\n\n"
            f"[Window][Viewport]\nPos={VIEWPORT_X},{VIEWPORT_Y}\nSize={VIEWPORT_W},{VIEWPORT_H}\n"
            f"Collapsed=0\n\n").encode()


def shows(colours):
    return lambda shot: all(near(shot.pixel(*spot), colour, 4)
                            for spot, colour in zip((LEFT_SPOT, RIGHT_SPOT), colours))


def main():
    content = single_shader_document(constant_colour_shader(0.0, 1.0, 0.0))
    with Session(content=content, files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        check(s.wait_for_screen(shows((GREEN, GREEN))) is not None, "the production never showed")
        s.ctrl_t()
        time.sleep(0.5)
        click(s, *switch_box(0))
        time.sleep(0.3)

        click(s, *SOURCE_FIELD)
        hold_key(s, "ctrl", "a")
        s.xdotool("type", "--delay", "30", SHADER)
        time.sleep(0.5)
        check(s.wait_for_screen(shows((GREEN, GREEN)), timeout=3) is not None,
              "the shader without the header changed the picture")

        click(s, *HEADER_BUTTON)
        shot = s.wait_for_screen(shows((LEFT_COLOUR, RIGHT_COLOUR)))
        if shot is None:
            shot = s.screenshot()
            check(False, f"after the header the picture shows {shot.pixel(*LEFT_SPOT)} and "
                         f"{shot.pixel(*RIGHT_SPOT)}, not {LEFT_COLOUR} and {RIGHT_COLOUR}")

        click(s, *HEADER_BUTTON)
        click(s, *SAVE_BUTTON)
        saved_path = os.path.join(s.workdir, "resources", "e2e.frag")
        deadline = time.time() + 5
        while not os.path.exists(saved_path) and time.time() < deadline:
            time.sleep(0.1)
        with open(saved_path) as f:
            saved = f.read()
        check(saved.count("#version") == 1 and saved.count("void mainImage(") == 2,
              f"the saved text does not hold exactly one header:\n{saved}")
        check(saved.endswith(SHADER), "the saved text does not end with the pasted shader")
        check(s.wait_for_screen(shows((LEFT_COLOUR, RIGHT_COLOUR))) is not None,
              "the second press changed the picture")

        click(s, *switch_box(1))
        lower_left, upper_right = (PRESS[0] - 20, PRESS[1] + 20), (PRESS[0] + 20, PRESS[1] - 20)
        check(s.wait_for_screen(lambda shot: near(shot.pixel(*upper_right), RIGHT_COLOUR, 4))
              is not None, "the viewport does not show the picture")
        s.xdotool("mousemove", str(PRESS[0]), str(PRESS[1]))
        time.sleep(0.1)
        s.xdotool("mousedown", "1")
        held = s.wait_for_screen(lambda shot: near(shot.pixel(*lower_left), (255, 255, 0), 4)
                                 and near(shot.pixel(*upper_right), (0, 0, 0), 4))
        s.xdotool("mouseup", "1")
        check(held is not None, "the held button did not reach iMouse at the pointer")
        check(s.wait_for_screen(lambda shot: near(shot.pixel(*upper_right), RIGHT_COLOUR, 4))
              is not None, "the release did not clear iMouse")

        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
