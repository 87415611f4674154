"""The built-in production started in an empty directory (no resources/)
draws the same pictures as a run beside a copy of the source tree's
resources/: the intro card, then, paused and seeked from the editor, the
effects at a few beats. It says once that it uses the shaders inside the
program, with no "Cannot read file" line and no compile or link error."""
import time

from cards import scaled_card, wait_for_intro
from editor_ui import EMPTY_SPOT, TRANSPORT_Y, click, hold_key, imgui_ini, slider_x
from harness import Session, check, run

# bol, scroller, stars and fancy, before the run's end at 301: effects
# without feedback, so a paused frame holds.
BEATS = [100, 200, 250, 295]
COPIES_LINE = ("resources\\ does not hold the built-in production's shaders: "
               "using the copies inside the program")


def pictures(resources):
    """The screen at each beat, paused, and what the program printed."""
    with Session(resources=resources, files={"imgui.ini": imgui_ini(viewport=False)}) as s:
        s.wait_window()
        wait_for_intro(s, scaled_card(s.width, s.height))
        s.ctrl_t()
        time.sleep(0.5)
        click(s, *EMPTY_SPOT)
        hold_key(s, "space")
        shots = []
        for beat in BEATS:
            click(s, slider_x(beat), TRANSPORT_Y)
            s.ctrl_t()
            time.sleep(0.8)
            shots.append(s.screenshot())
            s.ctrl_t()
            time.sleep(0.5)
        out = s.output()
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")
    return shots, out


def same_picture(a, b, tolerance=8, step=4):
    total = alike = 0
    for y in range(0, a.height, step):
        for x in range(0, a.width, step):
            total += 1
            alike += all(abs(p - q) <= tolerance for p, q in zip(a.pixel(x, y), b.pixel(x, y)))
    return alike / total


def main():
    reference, reference_out = pictures(resources=True)
    check(COPIES_LINE not in reference_out, "resources/ was there, yet the copies were used")
    check("Loading file resources\\default.vert" in reference_out,
          "the files in resources/ were not read")

    shots, out = pictures(resources=False)
    check(out.count(COPIES_LINE) == 1, f"the copies are not named on one line: {out}")
    check(not any(l.startswith("Cannot read") or l.startswith("Loading file") for l in out),
          f"files were looked for in resources/: {out}")
    check(not any("error" in l.lower() for l in out), f"an error was printed: {out}")
    for beat, got, want in zip(BEATS, shots, reference):
        check(len(want.distinct_colours()) > 8, f"the reference at beat {beat} is flat")
        alike = same_picture(got, want)
        if alike < 0.98:
            got.save_png(f"/tmp/tarvik-e2e-anywhere-{beat}.png")
            want.save_png(f"/tmp/tarvik-e2e-anywhere-{beat}-reference.png")
        check(alike >= 0.98, f"at beat {beat} only {alike:.1%} of the picture matches the "
                             f"run beside resources/ (screenshots in /tmp)")


if __name__ == "__main__":
    run(main)
