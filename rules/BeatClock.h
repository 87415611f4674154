// Beat clock arithmetic, kept free of SDL so it can be checked with any tick
// count. Elapsed time is taken modulo 2^32, so a start tick ahead of the
// current one (after a forward seek early in the run) or a wrapped counter
// still gives the right elapsed time.
#pragma once
#include <cstdint>
#include "document/RunTiming.h"

// The music starts this many beats before beat 0, unless a clock says otherwise.
constexpr float defaultBeatOffset = 0.5f;

// The beat at tick count nowTicks for a track that started at startTicks:
// ms * beatsPerMinute / 60000 - beatOffset, in float, in that order.
float beatAtTicks(uint32_t nowTicks, uint32_t startTicks, float beatOffset = defaultBeatOffset);

// (beat + beatOffset) * 60000 / beatsPerMinute in float, truncated; beats
// before the start of the track (and NaN) give 0.
uint32_t beatToMilliseconds(float beat, float beatOffset = defaultBeatOffset);

// The music's position in seconds at beat, for a clock whose music starts
// beatOffset beats before beat 0: the inverse of the beat clock.
float musicSecondsAtBeat(float beat, float beatOffset = defaultBeatOffset);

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
