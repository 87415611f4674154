// The rows of the "Sync Tracks" window, in a child region of their own: one
// row per track, a name cell (name and current value) and a lane on the beat
// axis with the track's curve and key markers. Only the rows inside the
// scroll range are drawn, and in each only the keys and curve in view.
#pragma once

class Editor;
struct Demo;
struct SyncTracksState;

// Beats firstBeat to lastBeat span the lane. Picks and drags act on state
// and record their edits in editor's history.
void drawSyncTrackRows(Demo& demo, Editor& editor, SyncTracksState& state, float currentBeat,
                       float firstBeat, float lastBeat);
