"""The run ends by itself: the built-in production, moved with the editor's
beat slider to a few beats before the end, plays on and the program ends on
its own just after beat 301 with status 0 and no GL error. (Where exactly a
beat ends the run is checked by the clock's unit tests.)"""
import time

from editor_ui import TRANSPORT_Y, click, imgui_ini, slider_x, wait_for_slider
from harness import Session, check, run

SEEK_BEAT = 296
SECONDS_LEFT = (301 - SEEK_BEAT) * 60 / 130


def main():
    with Session(files={"imgui.ini": imgui_ini(viewport=False)}) as s:
        s.wait_for_line(lambda l: l.startswith("Renderer: "))
        s.wait_window()
        s.ctrl_t()
        wait_for_slider(s)
        click(s, slider_x(SEEK_BEAT), TRANSPORT_Y)
        moved = time.time()
        # The rest plays as a viewer sees it, with nothing more sent.
        s.ctrl_t()
        status = s.wait_exit(timeout=60)
        elapsed = time.time() - moved
        check(status == 0, f"exit status {status}")
        check(SECONDS_LEFT - 1.5 <= elapsed < SECONDS_LEFT + 10,
              f"the run ended {elapsed:.1f} s after the move to beat {SEEK_BEAT}")
        print(f"the run ended {elapsed:.1f} s after the move to beat {SEEK_BEAT}")
        errors = [l for l in s.output() if l.startswith("ERROR!")]
        check(not errors, f"GL errors reported: {errors}")


if __name__ == "__main__":
    run(main)
