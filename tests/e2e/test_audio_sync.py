"""The beat on screen is the beat being heard: with SDL's disk driver, the
moment each click of a click track is written against the moment the
screen flashes for that beat, both timed from outside (tests/e2e/sync_probe.py),
at start-up, after a seek with the beat slider and after a pause and a
resume with Space, over two runs. The bounds are generous for a loaded
machine; bench/audio_sync.py reports the precise figures."""
import statistics

from harness import check, run
from sync_probe import measure_run, summary

# Mean offset of a phase, and how far the runs may disagree. Before the clock
# followed the mixed audio, runs gave means from -160 to +180 ms; now within
# about 10 ms of zero, and runs agree within about 6 ms.
MEAN_BOUND_MS = 35.0
RUNS_AGREE_MS = 30.0


def main():
    means = {}
    for number in range(2):
        phases = measure_run(beats_seconds=5.0)
        phases.pop("delivery")
        for phase, values in phases.items():
            print(f"run {number + 1} {phase}: {summary(values)}")
            check(len(values) >= 6, f"{phase}: too few beats matched ({len(values)})")
            mean = statistics.mean(values)
            check(abs(mean) < MEAN_BOUND_MS, f"{phase}: mean offset {mean:+.1f} ms")
            means.setdefault(phase, []).append(mean)
    for phase, values in means.items():
        check(max(values) - min(values) < RUNS_AGREE_MS,
              f"{phase}: runs disagree: {', '.join(f'{v:+.1f}' for v in values)} ms")


if __name__ == "__main__":
    run(main)
