"""The built-in production saved from the editor and played again from the
saved file shows the same intro card: the cards travel in the file as the
document's first textures."""
import os
import time

from cards import scaled_card, wait_for_intro
from editor_ui import button_after_field, click, imgui_ini
from harness import Session, check, run

SAVE = 0


def main():
    with Session(files={"imgui.ini": imgui_ini()}) as s:
        s.wait_window()
        card = scaled_card(s.width, s.height)
        wait_for_intro(s, card)
        s.ctrl_t()
        time.sleep(1.0)
        click(s, *button_after_field(SAVE))
        saved = os.path.join(s.workdir, "untitled.demo")
        deadline = time.time() + 10
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.1)
        check(os.path.exists(saved), "Save wrote no untitled.demo")
        time.sleep(0.5)
        with open(saved, "rb") as f:
            document = f.read()
        s.key("Escape")
        s.wait_exit(timeout=10)

    with Session(content=document) as s:
        s.wait_window()
        wait_for_intro(s, scaled_card(s.width, s.height))


if __name__ == "__main__":
    run(main)
