"""Without content.dat the built-in production plays: within its first seconds
the screen shows the intro card upright in its own colours (compared with the
stored image scaled to the screen), and nine seconds later something else
(the next event)."""
import time

from cards import matching_fraction, scaled_card, wait_for_intro
from harness import Session, check, run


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
