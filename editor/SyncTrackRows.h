// The rows of the "Sync Tracks" window, in a child region of their own: one
// row per track, a name cell (name and current value) and a lane on the beat
// axis with the track's curve and key markers. Only the rows inside the
// scroll range are drawn, and in each only the keys and curve in view.
#pragma once
#include <vector>

class Editor;
class SyncTrack;
struct Demo;
struct SyncTracksState;

// Appends the beats of the keys within radius of beat on every track of
// demo but skip: what an edit near them snaps to.
void appendNearbyKeys(const Demo& demo, const SyncTrack* skip, float beat, float radius,
                      std::vector<float>& out);

// The lanes span the beats of the editor's shared view; the wheel over them
// scrolls and zooms it. Picks and drags act on state and record their edits
// in editor's history; a dragged key snaps as the timeline's edits do.
void drawSyncTrackRows(Demo& demo, Editor& editor, SyncTracksState& state, float currentBeat);
