// Sync tracks as uniforms: every program that declares `uniform float NAME;`
// for a track's name gets the track's value at the frame's beat at each
// draw. Which uniforms a program's tracks feed is resolved once per link and
// per change of the document's track names (SyncTracks::namesVersion), by
// walking the program's active uniforms; a draw then only evaluates the
// tracks it reads and sets their locations, with no lookup by name.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class SyncTrack;
class SyncTracks;

struct TrackUniforms {
    // What the feed was resolved against; none and 0 until the first draw
    // after a link.
    const SyncTracks* tracks = nullptr;
    uint64_t namesVersion = 0;
    // The tracks the program reads, with their uniform locations.
    std::vector<std::pair<const SyncTrack*, int32_t>> fed;
};

// Sets the tracks' values at beat on the program in use, resolving first
// when the program or the names changed. A uniform that no longer has a
// track (renamed, removed) is set back to 0.
void setTrackUniforms(TrackUniforms& uniforms, uint32_t program, const SyncTracks& tracks,
                      float beat);
