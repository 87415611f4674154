// The body of the "Sync Tracks" window: the document's tracks, one row each
// on the timeline's beat axis (its keys as markers, the curve between them,
// a line at the current beat, the current value beside the name), the
// fields that add, rename and remove a track, and those of the picked key.
//
// The mouse picks a track by its row and a key by its marker, and drags a
// marker along the beat axis. While the window has focus and no text field
// has the keyboard, Insert puts a key at the current beat holding the
// track's value there, and Delete takes out the picked key. Every change is
// recorded for undo (editor/TrackSteps.h).
#pragma once
#include <cstddef>
#include <string>
#include "document/SyncTrack.h"

class Editor;
class Playback;
class Session;

// What the window holds of the current document: the picked track and key,
// the texts of its two name fields and why the last action was refused. The
// key is held by its beat (a track has one key per beat), so an undo that
// moves or removes keys never leaves the pick on another key; its index is
// found again at the start of each frame.
struct SyncTracksState {
    static constexpr size_t nameFieldSize = 128;  // room to type past the limit and be told
    SyncTrack* track = nullptr;
    bool keyPicked = false;
    float keyBeat = 0;
    size_t key = SyncTrack::noKey;
    char newName[nameFieldSize] = "";
    char rename[nameFieldSize] = "";
    const SyncTrack* renameShows = nullptr;  // whose name the rename field was filled with
    std::string renameShowsName;             // and which name
    float grabOffset = 0;  // pixels from the dragged marker's beat to the mouse
    std::string refusal;
};

// Picks track and its key at index (noKey: the track alone).
void pickSyncKey(SyncTracksState& state, SyncTrack* track, size_t index);

void drawSyncTracks(Session& session, Playback& playback, Editor& editor);
