"""A sound device that cannot open (SDL's disk driver told to write into a
directory that does not exist) ends the program at start-up with one line
naming the device's driver and SDL's reason, and status 1, as a window that
cannot be had does; not in silence with status 255."""
import time

from harness import Session, check, run

MISSING = "/nonexistent-tarvik-dir/out.raw"


def main():
    with Session(env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": MISSING}) as s:
        status = s.wait_exit(timeout=60)
        check(status == 1, f"exit status {status}")
        time.sleep(0.3)  # the last lines still on their way through the pipe
        lines = [line for line in s.stderr_lines if "sound device" in line]
        check(len(lines) == 1, f"the lines about the sound device: {s.stderr_lines}")
        check("SDL audio driver disk" in lines[0] and MISSING in lines[0],
              f"the line names neither the driver nor SDL's reason: {lines[0]}")


if __name__ == "__main__":
    run(main)
