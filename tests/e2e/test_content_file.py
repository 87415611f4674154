"""content.dat at start-up: a document the test writes byte by byte (one event
over the whole run, an effect that draws a known colour, trailing bytes after
the document) is what the screen shows, with its shader sources taken from the
file alone; a content.dat that opens but cannot be read prints one line with
the reason and the built-in production plays instead."""
import docfile
from harness import Session, check, run
from cards import scaled_card, wait_for_intro

COLOUR = (51, 153, 102)


def near(pixel, want, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(pixel, want))


def document_colour_fills_the_screen():
    content = docfile.single_shader_document(
        docfile.constant_colour_shader(*(c / 255 for c in COLOUR)))
    content += b"\x07trailing bytes are never read"
    # No resources directory: every source must come from the document.
    with Session(content=content, resources=False) as s:
        s.wait_window()
        points = [(5, 5), (s.width // 2, s.height // 2), (s.width - 3, s.height - 3),
                  (100, s.height - 50)]
        shot = s.wait_for_screen(lambda sh: near(sh.pixel(5, 5), COLOUR), timeout=10)
        shot = shot or s.screenshot()
        for x, y in points:
            check(near(shot.pixel(x, y), COLOUR),
                  f"pixel ({x}, {y}) is {shot.pixel(x, y)}, not the document's {COLOUR}")
        out = s.output()
        check(not any(l.startswith("Cannot read") for l in out), f"read failed: {out}")
        check(not any(l.startswith("Loading file") for l in out),
              f"a shader was loaded from disk: {out}")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def damaged_document_falls_back(content, reason):
    with Session(content=content) as s:
        line = s.wait_for_line(lambda l: l.startswith("Cannot read content.dat"))
        check(line == "Cannot read content.dat: " + reason, f"unexpected line {line!r}")
        s.wait_window()
        wait_for_intro(s, scaled_card(s.width, s.height))
        out = s.output()
        check(sum(l.startswith("Cannot read content.dat") for l in out) == 1,
              f"the reason is not on exactly one line: {out}")
        check(any(l == "Loading file resources\\default.vert" for l in out),
              "the built-in production did not load its shaders")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def main():
    document_colour_fills_the_screen()
    fragment = docfile.constant_colour_shader(1, 0, 0)
    valid = docfile.single_shader_document(fragment)
    # Cut 12 bytes into the fragment source; the texture count and the music
    # length (4 bytes each) go with them.
    damaged_document_falls_back(valid[:len(valid) - 20],
                                f"shader program 1 of 1: a length of {len(fragment)} bytes runs "
                                f"past the end ({len(fragment) - 12} bytes left)")
    damaged_document_falls_back(b"", "event count: file ends inside a 32-bit value")


if __name__ == "__main__":
    run(main)
