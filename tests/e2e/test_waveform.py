"""The music's waveform under the timeline, on the beat, in the real program.

The document's music is a click track at 120 BPM whose beat 0 falls 0.3 s
into it, and the document says so (its tempo). Paused on beat 16 by a click
on the ruler, the timeline is zoomed with Ctrl + wheel around it; at each
zoom the empty lanes below the one event show the clicks as spikes of the
waveform, and the current beat's line stands on one of them, the spikes
spaced a beat apart."""
import time

from clicktrack import click_track_mp3
from docfile import VERTEX_SOURCE, constant_colour_shader, document
from editor_ui import EMPTY_SPOT, click, hold_key, imgui_ini
from harness import Session, check, run
from test_timeline_view import RULER_Y, fit_x, row_y, zoom_in

BPM, BEAT_ZERO = 120.0, 0.3
SEEK_BEAT = 16


def production():
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\grey.frag",
              constant_colour_shader(0.3, 0.3, 0.3))
    music = click_track_mp3(seconds=40.0, bpm=BPM, beat_zero=BEAT_ZERO)
    return document(events=[(1, 2, 0.0, 64.0, "grey")], effects=[(2, [], [], 3, "grey", False)],
                    shaders=[shader], music=music, tempo=(BPM, BEAT_ZERO))


def runs(columns, gap=1):
    """The centres of runs of columns at most gap apart."""
    centres, start = [], None
    for i, x in enumerate(columns):
        if start is None:
            start = x
        if i + 1 == len(columns) or columns[i + 1] > x + gap:
            centres.append((start + x) / 2)
            start = None
    return centres


def lines_across(shot, y):
    """(spikes, playhead): the columns of the waveform's spikes (dim blue-grey
    over the lane's dark ground; a bar's grid line looks alike) and of the
    current beat's line (bright blue) along row y."""
    spikes, playhead = [], []
    for x in range(shot.width):
        r, g, b = shot.pixel(x, y)
        if b > 150 and r < 80:
            playhead.append(x)
        elif 20 <= b - r and b < 150 and r < 90:
            spikes.append(x)
    # A spike a few pixels wide (deep in) shows on both sides of the line
    # drawn over it.
    return runs(spikes, gap=3), runs(playhead)


def check_on_the_beat(shot, zoom):
    # Rows 2 and on are empty lanes: the waveform alone, near its top.
    spikes, playhead = lines_across(shot, row_y(2))
    print(f"{zoom}: spikes at {spikes}, current beat at {playhead}")
    check(len(playhead) == 1, f"{zoom}: the current beat's line was not found: {playhead}")
    check(len(spikes) >= 3, f"{zoom}: only {len(spikes)} spikes in the lanes")
    check(any(abs(x - playhead[0]) <= 1.5 for x in spikes),
          f"{zoom}: no spike on beat {SEEK_BEAT}'s line at {playhead[0]}")
    # A beat apart: every gap the same (bar lines fall on spikes too).
    gaps = [b - a for a, b in zip(spikes, spikes[1:])]
    check(max(gaps) - min(gaps) <= 2.0, f"{zoom}: spikes not evenly spaced: {gaps}")
    return min(gaps)


def main():
    with Session(content=production(), files={"imgui.ini": imgui_ini(viewport=False)}) as s:
        s.wait_window()
        s.ctrl_t()
        time.sleep(0.5)
        click(s, *EMPTY_SPOT)
        hold_key(s, "space")
        click(s, fit_x(SEEK_BEAT), RULER_Y)
        # The waveform of 40 s is summarised in well under a second.
        time.sleep(1.0)
        x = fit_x(SEEK_BEAT)
        zoom_in(s, x, row_y(3), 20)
        beat_width = check_on_the_beat(s.screenshot(), "20 notches in")
        check(beat_width > 20, f"a beat is {beat_width} pixels wide after 20 notches")
        zoom_in(s, x, row_y(3), 8)
        deeper = check_on_the_beat(s.screenshot(), "28 notches in")
        check(deeper > 3 * beat_width, f"the zoom went from {beat_width} to {deeper} px a beat")
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")


if __name__ == "__main__":
    run(main)
