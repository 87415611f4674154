// The undo steps of the "Sync Tracks" window, one per kind of edit:
//
// - TrackAdded / TrackRemoved: a track put into or taken out of the
//   document's list at a fixed position; the step owns the track while it is
//   out, so a pick of it stays a valid pointer until the step goes;
// - TrackRenamed: a track's name, old and new;
// - KeyInserted / KeyRemoved: one key of a track, found again by its beat;
// - KeyChange: one key's beat, value and interpolation together, so a drag
//   along the beat axis, a value dragged or typed and a new interpolation are
//   each one step (a drag folds its frames in while the same key is edited).
//
// Adding, removing and renaming go through SyncTracks, which counts them as a
// change of names, so the renderer resolves its uniforms again. Key steps
// touch only the track's keys, which the renderer reads every frame anyway.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include "document/SyncTrack.h"
#include "editor/UndoHistory.h"

// What a track taken out of the document holds.
size_t heldBytesOf(const SyncTrack& track);

// One track's membership of the document's list, at a fixed position.
class TrackMembership {
public:
    explicit TrackMembership(SyncTrack* track) : track_(track) {}

    void takeOut(SyncTracks& tracks);
    void putBack(SyncTracks& tracks);
    size_t heldBytes() const { return held_ ? heldBytesOf(*held_) : 0; }

private:
    SyncTrack* track_;
    size_t position_ = 0;
    std::unique_ptr<SyncTrack> held_;
};

// A track the editor appended; track is already in the document.
class TrackAdded : public UndoStep {
public:
    explicit TrackAdded(SyncTrack* track) : member_(track) {}

    void undo(Demo& demo, UndoObserver&) override;
    void redo(Demo& demo, UndoObserver&) override;
    size_t heldBytes() const override { return member_.heldBytes(); }

private:
    TrackMembership member_;
};

// A track the editor takes out; performed by the history.
class TrackRemoved : public UndoStep {
public:
    explicit TrackRemoved(SyncTrack* track) : member_(track) {}

    void undo(Demo& demo, UndoObserver&) override;
    void redo(Demo& demo, UndoObserver&) override;
    size_t heldBytes() const override { return member_.heldBytes(); }

private:
    TrackMembership member_;
};

// The track already has its new name.
class TrackRenamed : public UndoStep {
public:
    TrackRenamed(SyncTrack& track, std::string before)
        : track_(&track), before_(std::move(before)), after_(track.name()) {}

    void undo(Demo& demo, UndoObserver&) override;
    void redo(Demo& demo, UndoObserver&) override;
    bool changesNothing() const override { return before_ == after_; }
    size_t heldBytes() const override { return before_.capacity() + after_.capacity(); }

private:
    SyncTrack* track_;
    std::string before_;
    std::string after_;
};

// The key is already in the track.
class KeyInserted : public UndoStep {
public:
    KeyInserted(SyncTrack& track, const SyncKey& key) : track_(&track), key_(key) {}

    void undo(Demo&, UndoObserver&) override;
    void redo(Demo&, UndoObserver&) override;

private:
    SyncTrack* track_;
    SyncKey key_;
};

// Performed by the history: takes the key at index out of the track.
class KeyRemoved : public UndoStep {
public:
    KeyRemoved(SyncTrack& track, size_t index) : track_(&track), key_(track.keys()[index]) {}

    void undo(Demo&, UndoObserver&) override;
    void redo(Demo&, UndoObserver&) override;

private:
    SyncTrack* track_;
    SyncKey key_;
};

// The key at index already holds its new beat, value and interpolation.
class KeyChange : public UndoStep {
public:
    KeyChange(SyncTrack& track, size_t index, const SyncKey& before)
        : track_(&track), index_(index), before_(before), after_(track.keys()[index]) {}

    void undo(Demo&, UndoObserver&) override { apply(before_); }
    void redo(Demo&, UndoObserver&) override { apply(after_); }
    bool absorb(UndoStep& later) override;
    bool changesNothing() const override { return before_ == after_; }

private:
    void apply(const SyncKey& key);
    SyncTrack* track_;
    size_t index_;
    SyncKey before_;
    SyncKey after_;
};
