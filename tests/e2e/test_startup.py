"""Start-up and quit rules of the real program under Xvfb."""
import os
import time

from harness import Session, check, run

VERSION_PREFIXES = ["OpenGL version: ", "GLSL version: ", "Vendor: ", "Renderer: "]


def version_lines_follow_listing():
    with Session() as s:
        s.wait_for_line(lambda l: l.startswith("Renderer: "))
        lines = s.output()
        starts = [next(i for i, l in enumerate(lines) if l.startswith(p))
                  for p in VERSION_PREFIXES]
        check(starts == sorted(starts), f"version lines out of order: {lines}")
        listing = lines[:starts[0]]
        expected = set(os.listdir(os.path.join(s.workdir, "resources"))) | {".", ".."}
        check(sorted(listing) == sorted(expected),
              f"listing {listing} is not the resources directory {sorted(expected)}")
        check(all(not l.startswith("Loading file") for l in listing),
              "the listing is not the first output")
        s.wait_window()
        # Esc does nothing while held; its release ends the run.
        s.keydown("Escape")
        time.sleep(0.7)
        check(s.running(), "the program ended on the key press")
        s.keyup("Escape")
        status = s.wait_exit(timeout=5)
        check(status == 0, f"exit status {status} after Esc")


def closing_the_window_ends_the_run():
    with Session() as s:
        s.wait_window()
        s.close_window()
        status = s.wait_exit(timeout=5)
        check(status == 0, f"exit status {status} after closing the window")


def missing_resources_directory():
    with Session(resources=False) as s:
        s.wait_for_line(lambda l: l.startswith("Renderer: "))
        s.wait_window()
        check(s.output()[0].startswith("OpenGL version: "),
              f"something was listed: {s.output()[:3]}")
        check(s.running(), "the program did not keep running")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


def failure_exits():
    # SDL cannot start: one logged line naming the failure, status 1.
    with Session(env={"SDL_VIDEODRIVER": "no-such-driver"}) as s:
        status = s.wait_exit(timeout=20)
        check(status == 1, f"exit status {status} when SDL cannot start")
        time.sleep(0.2)
        check(any("Failed to initialize SDL" in l for l in s.stderr_lines),
              f"no SDL failure line: {s.stderr_lines}")
    # The audio device does not open: one line naming it, status 1, as for a
    # window. (The disk driver starts with SDL but cannot open its output file.)
    with Session(env={"SDL_AUDIODRIVER": "disk",
                      "SDL_DISKAUDIOFILE": "/nonexistent-dir/out.raw"}) as s:
        status = s.wait_exit(timeout=20)
        check(status == 1, f"exit status {status} when the audio device does not open")
        time.sleep(0.2)
        check(any("sound device" in l for l in s.stderr_lines + s.output()),
              f"no line about the sound device: {s.stderr_lines}")


def main():
    failure_exits()
    version_lines_follow_listing()
    closing_the_window_ends_the_run()
    missing_resources_directory()


if __name__ == "__main__":
    run(main)
