"""Without content.dat the built-in production plays: within its first seconds
the screen shows the intro card upright in its own colours (compared with the
stored image scaled to the screen), and nine seconds later something else
(the next event)."""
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


def wait_for_intro(session, card, timeout=12.0):
    """The intro card shows from 0.23 s to 7.6 s into the music; the music
    starts once the shaders are built, which takes a while on a loaded machine."""
    shot = session.wait_for_screen(lambda sh: matching_fraction(sh, card) >= 0.97, timeout)
    if shot is None:
        last = session.screenshot()
        last.save_png("/tmp/tarvik-e2e-intro.png")
        check(False, f"the intro card never showed: {matching_fraction(last, card):.1%} of the "
                     "screen matched at the end (screenshot in /tmp/tarvik-e2e-intro.png)")
    return shot


def main():
    with Session() as s:
        s.wait_window()
        card = scaled_card(s.width, s.height)
        check(len(card.distinct_colours()) > 1, "the intro card is a single colour")
        wait_for_intro(s, card)
        # Seen at 0.23 s of music at the earliest: 9 s later the intro is over.
        time.sleep(9.0)
        later = s.screenshot()
        check(matching_fraction(later, card) < 0.7, "the intro card is still shown at 10 s")
        check(s.running(), "the program stopped")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
