"""The built-in production's intro card as the end-to-end tests look for it:
the stored image scaled to the screen, how much of a screenshot matches it,
and waiting until it shows."""
import os
import subprocess

from harness import SOURCE_DIR, Screen, check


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
