// The sync-track undo steps. A key is found again by its beat (a track holds
// at most one key per beat, and the history replays steps in order, so the
// key a step names sits where the step left it).
#include "editor/TrackSteps.h"
#include <algorithm>
#include "document/Demo.h"

size_t heldBytesOf(const SyncTrack& track) {
    return track.name().capacity() + track.keys().capacity() * sizeof(SyncKey);
}

void TrackMembership::takeOut(SyncTracks& tracks) {
    const size_t at = tracks.indexOf(track_);
    if (at == tracks.size()) return;
    position_ = at;
    held_ = tracks.release(at);
}

void TrackMembership::putBack(SyncTracks& tracks) {
    if (!held_) return;
    tracks.insert(std::min(position_, tracks.size()), std::move(held_));
}

void TrackAdded::undo(Demo& demo, UndoObserver&) { member_.takeOut(demo.tracks); }
void TrackAdded::redo(Demo& demo, UndoObserver&) { member_.putBack(demo.tracks); }
void TrackRemoved::undo(Demo& demo, UndoObserver&) { member_.putBack(demo.tracks); }
void TrackRemoved::redo(Demo& demo, UndoObserver&) { member_.takeOut(demo.tracks); }

void TrackRenamed::undo(Demo& demo, UndoObserver&) { demo.tracks.rename(*track_, before_); }
void TrackRenamed::redo(Demo& demo, UndoObserver&) { demo.tracks.rename(*track_, after_); }

void KeyInserted::undo(Demo&, UndoObserver&) {
    const size_t at = track_->keyAt(key_.beat);
    if (at != SyncTrack::noKey) track_->removeKey(at);
}
void KeyInserted::redo(Demo&, UndoObserver&) { track_->insertKey(key_); }

void KeyRemoved::undo(Demo&, UndoObserver&) { track_->insertKey(key_); }
void KeyRemoved::redo(Demo&, UndoObserver&) {
    const size_t at = track_->keyAt(key_.beat);
    if (at != SyncTrack::noKey) track_->removeKey(at);
}

bool KeyChange::absorb(UndoStep& later) {
    auto* same = dynamic_cast<KeyChange*>(&later);
    if (!same || same->track_ != track_ || same->index_ != index_) return false;
    after_ = same->after_;
    return true;
}

void KeyChange::apply(const SyncKey& key) {
    if (index_ >= track_->keys().size()) return;
    track_->setKeyBeat(index_, key.beat);
    track_->setKeyValue(index_, key.value);
    track_->setKeyInterpolation(index_, key.interpolation);
}
