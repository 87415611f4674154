// Sync tracks: named values keyed on the beat, read by shaders every frame.
//
// A track holds keys sorted by beat, at most one per beat. Each key carries
// the interpolation from it to the next key. Before the first key a track
// reads the first key's value, at and after the last key the last key's
// value; a track with no key reads 0. Keys sit at any finite beat (negative
// too), so segments meet exactly, with no gap of one row between them.
//
// A shader reads a track by declaring `uniform float NAME;`, so a track's
// name must be a GLSL identifier that no keyword and no engine input uses.
// Key edits change only values, which the renderer reads through the track
// object every frame; adding, removing or renaming a track changes which
// uniforms are fed, so those go through SyncTracks, which counts them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "document/OwningList.h"

enum class Interpolation : uint8_t { step = 0, linear = 1, smooth = 2, ramp = 3 };
constexpr int interpolationCount = 4;

// The lower-case name of an interpolation, as the editor shows it.
const char* interpolationName(Interpolation interpolation);

struct SyncKey {
    float beat = 0;
    float value = 0;
    Interpolation interpolation = Interpolation::step;

    bool operator==(const SyncKey& other) const {
        return beat == other.beat && value == other.value && interpolation == other.interpolation;
    }
};

// The value at t in [0, 1] of the segment from a to b.
float interpolate(Interpolation interpolation, float a, float b, double t);

class SyncTrack {
public:
    static constexpr size_t noKey = SIZE_MAX;
    // Longest name in bytes (GLSL compilers take longer ones; 63 keeps the
    // stored form and the editor's field small).
    static constexpr size_t maxNameLength = 63;

    explicit SyncTrack(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::vector<SyncKey>& keys() const { return keys_; }

    // The track's value at a beat: O(log n) in the keys.
    float valueAt(float beat) const;

    // The key exactly at beat, or noKey.
    size_t keyAt(float beat) const;
    // The last key at or before beat (the one whose segment holds it), or
    // noKey before the first key.
    size_t segmentAt(float beat) const;

    // Puts the key in beat order. Refused (noKey) when its beat or value is
    // not finite or another key already sits at its beat; else its index.
    size_t insertKey(const SyncKey& key);
    // Takes the key at index out and returns it.
    SyncKey removeKey(size_t index);
    // Moves a key to another beat. Keys keep their order: refused (false)
    // unless beat is finite and strictly between the key's neighbours.
    bool setKeyBeat(size_t index, float beat);
    // Refused (false) for a value that is not finite.
    bool setKeyValue(size_t index, float value);
    void setKeyInterpolation(size_t index, Interpolation interpolation);

    // Replaces every key; the caller (the reader, an undo step) hands keys
    // already known to be sorted, unique and finite.
    void setKeys(std::vector<SyncKey> keys) { keys_ = std::move(keys); }

private:
    friend class SyncTracks;
    std::string name_;
    std::vector<SyncKey> keys_;
};

// Why a name cannot be a track's name in a shader, or nullptr when it can.
// Uniqueness within a document is SyncTracks::nameProblem's concern.
const char* trackNameProblem(std::string_view name);

// Whether keys are what a track may hold: finite beats and values, beats
// strictly ascending, known interpolations. Nullptr when they are, else why.
const char* trackKeysProblem(const std::vector<SyncKey>& keys);

// The document's ordered list of tracks.
class SyncTracks {
public:
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    SyncTrack* operator[](size_t i) const { return list_[i]; }
    OwningList<SyncTrack>::iterator begin() const { return list_.begin(); }
    OwningList<SyncTrack>::iterator end() const { return list_.end(); }

    // The track of that name, or nullptr.
    SyncTrack* find(std::string_view name) const;
    // The index of a track of this list, or size() when it is not in it.
    size_t indexOf(const SyncTrack* track) const;

    // Why name cannot be given to a track of this list (bad identifier, or
    // another track than `renamed` has it), or nullptr when it can.
    const char* nameProblem(std::string_view name, const SyncTrack* renamed = nullptr) const;

    // These three change which uniforms are fed and count as a change of
    // names. The caller checks nameProblem first.
    SyncTrack* insert(size_t at, std::unique_ptr<SyncTrack> track);
    std::unique_ptr<SyncTrack> release(size_t at);
    void rename(SyncTrack& track, std::string name);

    // Grows with every insert, release and rename, so a renderer that resolved
    // uniforms by name knows when to do it again (it keys on the list too).
    uint64_t namesVersion() const { return namesVersion_; }

private:
    void namesChanged();
    OwningList<SyncTrack> list_;
    uint64_t namesVersion_ = 1;
};
