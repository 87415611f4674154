"""The whole built-in production plays and the run ends by itself just after
beat 301 (139154 ms into the music) with status 0."""
import time

from harness import Session, check, run


def main():
    with Session() as s:
        started = time.time()
        s.wait_for_line(lambda l: l.startswith("Renderer: "))
        s.wait_window()
        status = s.wait_exit(timeout=200)
        elapsed = time.time() - started
        check(status == 0, f"exit status {status}")
        check(139.0 <= elapsed < 175.0, f"the run took {elapsed:.1f} s")
        errors = [l for l in s.output() if l.startswith("ERROR!")]
        check(not errors, f"GL errors reported: {errors}")


if __name__ == "__main__":
    run(main)
