"""Forty starts in a row on one Xvfb that resets whenever its last client
leaves, each ended by closing the window as a user would. A start that races
the reset must still open the display and show its window."""
from docfile import document
from harness import Session, check, run, start_xvfb

STARTS = 40
# No events, effects or shaders: the program starts in a fraction of the
# time the built-in production takes.
EMPTY_DOCUMENT = document()


class OnSharedScreen(Session):
    """A session on a server the test owns, so runs follow each other on it."""

    def __init__(self, display, **kwargs):
        super().__init__(**kwargs)
        self.shared_display = display

    def _start_xvfb(self):
        self.display = self.shared_display


def every_start_shows_its_window():
    xvfb, display = start_xvfb(1280, 720, reset=True)
    try:
        for number in range(1, STARTS + 1):
            with OnSharedScreen(display, resources=False, content=EMPTY_DOCUMENT) as s:
                try:
                    s.wait_window()
                    s.close_window()
                    status = s.wait_exit(timeout=10)
                except Exception:
                    print(f"start {number} of {STARTS}")
                    raise
                check(status == 0, f"start {number}: exit status {status} after closing")
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    run(every_start_shows_its_window)
