"""The display the program is given: used when it answers within about a
second, refused with one line and status 1 when it does not, and a driver
that shows no window taken only when one is asked for."""
import os
import random
import signal
import subprocess
import time

from harness import WINDOW_TITLE, Failure, Session, check, run


def unused_display_number():
    for _ in range(100):
        n = random.randrange(3000, 30000)
        if not (os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}")):
            return n
    raise Failure("no unused display number")


def logged(session, text):
    time.sleep(0.2)  # the collector threads read the last lines
    return any(text in line for line in session.stderr_lines)


def display_that_never_answers():
    n = unused_display_number()
    with Session(env={"DISPLAY": f":{n}"}) as s:
        status = s.wait_exit(timeout=20)
        check(status == 1, f"exit status {status} with no server on :{n}")
        check(logged(s, f"cannot open the display :{n}: "),
              f"no line naming the display: {s.stderr_lines}")


def display_that_answers_late():
    # The server comes up after the program has begun to start: it waits for
    # it instead of giving up or settling on a driver that shows no window.
    n = unused_display_number()
    with Session(env={"DISPLAY": f":{n}"}) as s:
        s.wait_for_line(lambda line: True)  # the listing comes before SDL starts
        time.sleep(0.2)
        late = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x720x24", "-noreset",
                                 "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
        try:
            s.display = f":{n}"
            s.wait_window()
            s.key("Escape")
            status = s.wait_exit(timeout=10)
            check(status == 0, f"exit status {status} after Esc")
        finally:
            late.terminate()
            late.wait()


def windowless_driver_only_when_asked_for():
    # Nothing to open and nothing asked for: SDL would settle on its
    # off-screen driver, and the program would play to no window.
    with Session(env={"DISPLAY": "", "WAYLAND_DISPLAY": ""}) as s:
        status = s.wait_exit(timeout=20)
        check(status == 1, f"exit status {status} with no display")
        check(logged(s, "cannot open the display: "), f"no line saying so: {s.stderr_lines}")
    # Asked for, it runs: GLEW's "no GLX display" is expected off GLX.
    with Session(env={"SDL_VIDEODRIVER": "offscreen"}) as s:
        s.wait_for_line(lambda line: line.startswith("Renderer: "))
        time.sleep(0.5)
        check(s.running(), "the program did not keep running")
        check(not s.xdotool("search", "--name", WINDOW_TITLE, check_result=False),
              "a window appeared on the X display")
        s.proc.send_signal(signal.SIGTERM)
        status = s.wait_exit(timeout=10)
        check(status == 0, f"exit status {status} after SIGTERM")


def main():
    display_that_never_answers()
    display_that_answers_late()
    windowless_driver_only_when_asked_for()


if __name__ == "__main__":
    run(main)
