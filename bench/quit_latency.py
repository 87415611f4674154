"""How soon the real program ends when asked, measured from outside: SIGTERM
and a closed window during a long start-up (tests/e2e/test_long_startup.py's
chain of 20,000 effects, asked once its prepare pass is under way), and Esc
over a frame of shared inputs (tests/e2e/test_shared_inputs.py's 24 effects,
2^23 paths). The time runs from the request to the process's exit. Median
and worst per case are printed; nothing is asserted.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/quit_latency.py [runs]
"""
import os
import signal
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import Session  # noqa: E402
from test_long_startup import chain_document  # noqa: E402
from test_shared_inputs import COLOUR, near, shared_input_document  # noqa: E402


def seconds_to_exit(s, quit):
    """Seconds from the request to the exit, stamped by a thread that waits
    on the process (the request itself may take a while to return); None
    when it did not end with status 0."""
    ended = {}
    waiter = threading.Thread(target=lambda: ended.update(status=s.proc.wait(),
                                                          at=time.perf_counter()))
    waiter.start()
    asked = time.perf_counter()
    quit(s)
    waiter.join(600)
    return ended["at"] - asked if ended.get("status") == 0 else None


def during_long_startup(quit):
    with Session(content=chain_document(), env={"TARVIK_MEMORY_BUDGET_MB": "64"}) as s:
        s.wait_for_line(lambda l: l.startswith("Not making effect outputs"), timeout=120)
        s.wait_window()
        return seconds_to_exit(s, quit)


def escape_over_shared_inputs():
    with Session(content=shared_input_document()) as s:
        s.wait_window()
        if s.wait_for_screen(lambda sh: near(sh.pixel(s.width // 2, s.height // 2), COLOUR),
                             timeout=60) is None:
            return None
        return seconds_to_exit(s, lambda s: s.key("Escape"))


CASES = [
    ("SIGTERM during the prepare pass",
     lambda: during_long_startup(lambda s: s.proc.send_signal(signal.SIGTERM))),
    ("window closed during the prepare pass",
     lambda: during_long_startup(lambda s: s.close_window())),
    ("Esc over 24 effects of shared inputs", escape_over_shared_inputs),
]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    for name, case in CASES:
        seconds = [case() for _ in range(runs)]
        ended = [1000 * t for t in seconds if t is not None]
        if ended:
            print(f"{name}: median {statistics.median(ended):.0f} ms, worst {max(ended):.0f} ms "
                  f"over {len(ended)} runs ({len(seconds) - len(ended)} did not end cleanly)",
                  flush=True)
        else:
            print(f"{name}: no run ended cleanly", flush=True)
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}, {os.cpu_count()} cores")


if __name__ == "__main__":
    main()
