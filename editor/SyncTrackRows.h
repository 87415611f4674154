// The rows of the "Sync Tracks" window, in a child region of their own: one
// row per track, a name cell (name and current value) and a lane on the beat
// axis with the track's curve and key markers. Only the rows inside the
// scroll range are drawn, and in each only the keys and curve in view.
#pragma once

class Editor;
struct Demo;
struct SyncTracksState;

// The lanes span the beats of the editor's shared view; the wheel over them
// scrolls and zooms it. Picks and drags act on state and record their edits
// in editor's history; a dragged key snaps as the timeline's edits do.
void drawSyncTrackRows(Demo& demo, Editor& editor, SyncTracksState& state, float currentBeat);
