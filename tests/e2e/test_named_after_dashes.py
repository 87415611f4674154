"""After "--" every word is a file name: `tarvik -- --help` plays the
document named --help (as the README says a name starting with "-" is
given), instead of printing the help."""
from docfile import constant_colour_shader, single_shader_document
from harness import Session, check, run

MINE = (51, 153, 102)


def near(pixel, want, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(pixel, want))


def main():
    mine = single_shader_document(constant_colour_shader(*(c / 255 for c in MINE)))
    with Session(files={"--help": mine}, args=["--", "--help"]) as s:
        s.wait_window()
        shot = s.wait_for_screen(lambda sh: near(sh.pixel(9, 9), MINE), timeout=20)
        check(shot is not None, f"the screen shows {s.screenshot().pixel(9, 9)}, not {MINE}")
        check(not any(line.startswith("Usage:") for line in s.output()), "the help was printed")
        s.key("Escape")
        check(s.wait_exit(timeout=10) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
