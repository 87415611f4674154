// The document root: the timeline, the effects, the shader programs, the
// loaded images, the sync tracks and the music. The Demo owns every object
// in its collections and destroys them with itself; references between
// objects are plain pointers to objects the same Demo owns.
#pragma once
#include <memory>
#include <optional>
#include "document/ByteBuffer.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "document/OwningList.h"
#include "document/Sections.h"
#include "document/ShaderProgram.h"
#include "document/SyncTrack.h"
#include "document/TempoSection.h"
#include "document/Texture.h"

struct Demo final {
    OwningList<Event> events;
    OwningList<Effect> effects;
    OwningList<ShaderProgram> shaders;
    OwningList<Texture> textures;
    // Values keyed on the beat that shaders read by name.
    SyncTracks tracks;
    // Shared with the playback, which reads the bytes while they play, so a
    // replaced track or document never frees music that is still mixed.
    std::shared_ptr<ByteBuffer> music;
    // The beat past which the production ends (the player's run, an
    // export's default range); unset: runEndBeat, as for every document
    // before documents had an end of their own.
    std::optional<float> end;
    // The music's tempo and where beat 0 falls in it; unset: 130 BPM and the
    // built-in start, as for every document before documents had their own.
    std::optional<Tempo> tempo;
    // The sections of the file it was read from, with what this version does
    // not read of them, which Save writes back while they are not stale
    // (document/Sections.h).
    KeptSections kept;

    Demo() = default;
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // The effect of the first event (in array order) with start <= beat < end;
    // none when no event covers the beat or the covering event has none.
    Effect* effectAt(float beat) const;
    // That event itself; none when no event covers the beat.
    const Event* eventAt(float beat) const;
    // The end set, else runEndBeat.
    float endBeat() const;
    // The tempo set, else the built-in one.
    Tempo musicTempo() const { return tempo.value_or(Tempo{}); }
    // The latest end among the events; none without events.
    std::optional<float> lastEventEnd() const;
};
