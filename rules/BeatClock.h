// Beat clock arithmetic, kept free of SDL so it can be checked with any tick
// count. Elapsed time is taken modulo 2^32, so a start tick ahead of the
// current one (after a forward seek early in the run) or a wrapped counter
// still gives the right elapsed time.
#pragma once
#include <cstdint>
#include "document/RunTiming.h"
#include "document/TempoSection.h"

// The music starts this many beats before beat 0 in a document that sets no
// tempo.
constexpr float defaultBeatOffset = 0.5f;

// How a clock counts beats from the music: the tempo, and how many beats of
// it the music starts before beat 0. Every time <-> beat conversion of the
// player and the export reads one, made from the document's tempo.
struct BeatRate {
    float beatsPerMinute = ::beatsPerMinute;
    float beatOffset = defaultBeatOffset;
    bool operator==(const BeatRate& o) const {
        return beatsPerMinute == o.beatsPerMinute && beatOffset == o.beatOffset;
    }
    bool operator!=(const BeatRate& o) const { return !(*this == o); }
};

// The rate of a document's tempo: its beats per minute, and beat 0's music
// time in beats of it (rounded once from double, so the built-in tempo gives
// exactly beatsPerMinute and defaultBeatOffset, the clock every document
// without a tempo has always had).
BeatRate beatRateOf(const Tempo& tempo);

// The beat at tick count nowTicks for a track that started at startTicks:
// ms * beatsPerMinute / 60000 - beatOffset, in float, in that order.
float beatAtTicks(uint32_t nowTicks, uint32_t startTicks, const BeatRate& rate = BeatRate{});

// (beat + beatOffset) * 60000 / beatsPerMinute in float, truncated; beats
// before the start of the track (and NaN) give 0.
uint32_t beatToMilliseconds(float beat, const BeatRate& rate = BeatRate{});

// The music's position in seconds at beat: the inverse of the beat clock.
float musicSecondsAtBeat(float beat, const BeatRate& rate = BeatRate{});

// The beat heard seconds into the music: seconds * beatsPerMinute / 60 -
// beatOffset, in float.
float beatAtMusicSeconds(float seconds, const BeatRate& rate = BeatRate{});

// True when the beat left by the previous pass ends the run of a document
// that ends at endBeat (strictly above it).
bool beatEndsRun(float beat, float endBeat);

// What the beat does to the run this frame. The player ends past the
// document's end beat (Demo::endBeat);
// with the editor shown the whole timeline can be seen, played and edited, so
// playing goes on to the timeline's end and waits there, paused. Hiding the
// editor past the end beat ends the run as before.
enum class RunEnd { Plays, Ends, PausesAtTimelineEnd };
RunEnd runEndAt(float beat, float endBeat, bool editorShown, bool paused);
