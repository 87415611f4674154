"""Without content.dat the built-in production plays: about 3 seconds in the
screen shows the intro card upright in its own colours, about 10 seconds in
something else (the next event)."""
import os
import subprocess
import time

from harness import SOURCE_DIR, Screen, Session, check, run


def scaled_card(width, height):
    card = os.path.join(SOURCE_DIR, "assets", "intro.png")
    rgb = subprocess.run(["/usr/bin/convert", card, "-filter", "point", "-resize",
                          f"{width}x{height}!", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return Screen(width, height, rgb)


def matching_fraction(shot, card, tolerance=24, step=5):
    matches = total = 0
    for y in range(0, shot.height, step):
        for x in range(0, shot.width, step):
            a, b = shot.pixel(x, y), card.pixel(x, y)
            total += 1
            matches += all(abs(p - q) <= tolerance for p, q in zip(a, b))
    return matches / total


def main():
    with Session() as s:
        s.wait_window()
        started = time.time()
        time.sleep(max(0.0, 3.0 - (time.time() - started)))
        intro = s.screenshot()
        card = scaled_card(s.width, s.height)
        fraction = matching_fraction(intro, card)
        if fraction < 0.97:
            intro.save_png("/tmp/tarvik-e2e-intro.png")
        check(fraction >= 0.97, f"only {fraction:.1%} of the screen matches the intro card "
                                "(screenshot in /tmp/tarvik-e2e-intro.png)")
        check(len(card.distinct_colours()) > 1, "the intro card is a single colour")

        time.sleep(max(0.0, 10.0 - (time.time() - started)))
        later = s.screenshot()
        check(matching_fraction(later, card) < 0.7, "the intro card is still shown at 10 s")
        check(s.running(), "the program stopped")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
