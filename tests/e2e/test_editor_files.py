"""Save and Load from the editor's main window in the real program.

Save writes a file that reads back to the same document (byte for byte here,
since the test document is keyed the way the writer numbers objects). A Save
to a name whose directory is a regular file fails, prints the writer's line,
shows the reason in red in the main window and leaves that file as it was;
the program runs on. Loading a damaged file keeps the picture and prints the
reason; loading a good one changes the picture in the same run."""
import os
import time

from docfile import constant_colour_shader, single_shader_document
from editor_ui import (MAIN_X, FILE_ROW_Y, button_after_field, click, near, outside_gui,
                       show_editor, type_file_name, imgui_ini)
from harness import Session, check, run

BLUE = (0, 128, 255)
GREEN = (0, 255, 0)
FAILURE_TEXT = (255, 115, 102)
SAVE, LOAD = 0, 1


def status_pixels(screen):
    """Colours of the status text, right of "Import music.mp3"."""
    start = button_after_field(2)[0] + 70
    return {screen.pixel(x, y) for x in range(start, MAIN_X + 880)
            for y in range(FILE_ROW_Y - 6, FILE_ROW_Y + 6)}


def wait_for(predicate, timeout=5.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return False


def main():
    content = single_shader_document(constant_colour_shader(0.0, 128 / 255, 1.0))
    good = single_shader_document(constant_colour_shader(0.0, 1.0, 0.0))
    damaged = good[:-30]
    files = {"imgui.ini": imgui_ini(), "green.demo": good, "damaged.demo": damaged}
    with Session(content=content, files=files) as s:
        s.wait_window()
        show_editor(s, BLUE)

        type_file_name(s, "saved.demo")
        click(s, *button_after_field(SAVE))
        saved = os.path.join(s.workdir, "saved.demo")
        check(wait_for(lambda: os.path.exists(saved)), "Save wrote no file")
        with open(saved, "rb") as f:
            check(f.read() == content, "the saved file is not the document that was loaded")
        check(FAILURE_TEXT not in status_pixels(s.screenshot()), "a successful Save shows red")

        type_file_name(s, "content.dat/inside.demo")
        click(s, *button_after_field(SAVE))
        s.wait_for_line(lambda line: line == "Cannot write content.dat/inside.demo: Not a directory")
        with open(os.path.join(s.workdir, "content.dat"), "rb") as f:
            check(f.read() == content, "a failed Save changed the file in its way")
        check(s.wait_for_screen(lambda shot: FAILURE_TEXT in status_pixels(shot)) is not None,
              "the failed Save is not shown in the main window")
        check(s.running(), "the program did not survive a failed Save")
        leftovers = [n for n in os.listdir(s.workdir) if n.startswith(".tarvik-save")]
        check(not leftovers, f"temporary files were left: {leftovers}")

        type_file_name(s, "damaged.demo")
        click(s, *button_after_field(LOAD))
        s.wait_for_line(lambda line: line.startswith("Cannot read damaged.demo: "))
        time.sleep(0.3)
        check(near(outside_gui(s.screenshot()), BLUE), "a damaged file changed the picture")
        check(FAILURE_TEXT in status_pixels(s.screenshot()), "the failed Load is not shown")

        type_file_name(s, "green.demo")
        click(s, *button_after_field(LOAD))
        check(s.wait_for_screen(lambda shot: near(outside_gui(shot), GREEN)) is not None,
              "Load of a good file did not change the picture")
        check(FAILURE_TEXT not in status_pixels(s.screenshot()),
              "the old failure still shows after a successful Load")

        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
