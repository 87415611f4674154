"""A document with its own tempo plays in step with its music: a click track
at 120 bpm whose beat 0 falls a third of a second in, given that tempo, flashes
on every click it plays, at start-up, after a seek with the beat slider and
after a pause and a resume with Space (timed from outside, as
test_audio_sync.py times the built-in tempo). Counted at 130 bpm from the
built-in start, the flashes would drift off the clicks by 40 ms a second.
The same document without a tempo, given it in the editor's fields while it
plays, flashes on its clicks from then on: the clock follows the new tempo
and the music goes on where it was."""
import statistics
import time

from editor_ui import BEAT_ZERO_X, END_ROW_Y, TEMPO_X, type_number
from harness import check, run
from sync_probe import measure_run, summary

MEAN_BOUND_MS = 35.0
SPREAD_BOUND_MS = 60.0


TEMPO = (120.0, 1.0 / 3.0)


def give_tempo(session):
    """Types the music's tempo into the editor while it plays."""
    session.ctrl_t()
    time.sleep(0.5)
    type_number(session, TEMPO_X, END_ROW_Y, "120")
    type_number(session, BEAT_ZERO_X, END_ROW_Y, "0.3333333")
    time.sleep(0.3)


def main():
    phases = measure_run(beats_seconds=5.0, tempo=TEMPO)
    phases.pop("delivery")
    typed = measure_run(beats_seconds=5.0, seek_and_pause=False, tempo=TEMPO, tempo_given=False,
                        setup=give_tempo)
    phases["typed while playing"] = typed["start"]
    for phase, values in phases.items():
        print(f"{phase}: {summary(values)}")
        check(len(values) >= 6, f"{phase}: too few beats matched ({len(values)})")
        mean = statistics.mean(values)
        check(abs(mean) < MEAN_BOUND_MS, f"{phase}: mean offset {mean:+.1f} ms")
        check(max(values) - min(values) < SPREAD_BOUND_MS,
              f"{phase}: offsets drift from {min(values):+.1f} to {max(values):+.1f} ms")


if __name__ == "__main__":
    run(main)
