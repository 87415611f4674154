"""How far the sound runs from the picture, measured from outside the real
program: SDL's disk audio driver writes the mixed stream into a FIFO whose
arrivals are timed, and one screen pixel is polled for the flash that the
document's shader shows on every beat (see tests/e2e/sync_probe.py). For
each run: the offsets (click written minus flash shown) at start-up, after a
seek with the beat slider, after a pause and resume and while a loop of 4
beats set on the timeline's ruler goes round 10 times; then the medians and
spreads over all runs; and how steadily the driver delivered the audio
(gaps longer than two buffers would be underruns on a device). Nothing is
asserted.

Run: TARVIK_BIN=build/tarvik /usr/bin/python3 bench/audio_sync.py [runs] [seconds per phase]
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from sync_probe import measure_run, summary  # noqa: E402

PHASES = ("start", "seek", "resume", "loop")
LOOP_JUMPS = 10


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 8.0
    means = {phase: [] for phase in PHASES}
    worst = {phase: [] for phase in PHASES}
    for run in range(runs):
        phases = measure_run(beats_seconds=seconds, loop_jumps=LOOP_JUMPS)
        buffer_ms, buffers, rate, longest, long_gaps = phases["delivery"]
        print(f"run {run + 1} audio : {buffers} buffers of {buffer_ms:.1f} ms, "
              f"{rate:.3f} s of audio per second, longest gap {longest:.0f} ms, "
              f"{long_gaps} gaps over two buffers", flush=True)
        for phase in PHASES:
            values = phases.get(phase, [])
            print(f"run {run + 1} {phase:6}: {summary(values)}", flush=True)
            if values:
                means[phase].append(statistics.mean(values))
                worst[phase].append(max(abs(v) for v in values))
    print()
    for phase in PHASES:
        m = means[phase]
        if not m:
            continue
        print(f"{phase:6}: per-run mean offsets {', '.join(f'{v:+.1f}' for v in m)} ms; "
              f"median {statistics.median(m):+.1f}, spread {max(m) - min(m):.1f} ms; "
              f"median worst beat {statistics.median(worst[phase]):.1f} ms")


if __name__ == "__main__":
    main()
