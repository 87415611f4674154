// Beat clock arithmetic. The float operations run in exactly the order that
// makes the documented worked values come out (231 ms is the first whole
// millisecond at or past beat 0, 139154 ms the first past beat 301).
#include "rules/BeatClock.h"

BeatRate beatRateOf(const Tempo& tempo) {
    const double offset = double(tempo.beatZeroSeconds) * double(tempo.beatsPerMinute) / 60.0;
    return BeatRate{tempo.beatsPerMinute, float(offset)};
}

float beatAtTicks(uint32_t nowTicks, uint32_t start, const BeatRate& rate) {
    const uint32_t elapsed = nowTicks - start;  // modulo 2^32 by design
    const float ms = static_cast<float>(static_cast<double>(elapsed));
    return ms * rate.beatsPerMinute / 60000.0f - rate.beatOffset;
}

uint32_t beatToMilliseconds(float beat, const BeatRate& rate) {
    const float ms = (beat + rate.beatOffset) * 60000.0f / rate.beatsPerMinute;
    // Converting a negative or NaN float to unsigned is undefined; such a
    // beat lies before the first sample of the track.
    if (!(ms > 0.0f)) return 0;
    if (ms >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(ms);
}

float musicSecondsAtBeat(float beat, const BeatRate& rate) {
    return (beat + rate.beatOffset) * 60.0f / rate.beatsPerMinute;
}

float beatAtMusicSeconds(float seconds, const BeatRate& rate) {
    return seconds * rate.beatsPerMinute / 60.0f - rate.beatOffset;
}

bool beatEndsRun(float beat, float endBeat) { return beat > endBeat; }

RunEnd runEndAt(float beat, float endBeat, bool editorShown, bool paused) {
    if (!editorShown) return beatEndsRun(beat, endBeat) ? RunEnd::Ends : RunEnd::Plays;
    return !paused && beat >= timelineLastBeat ? RunEnd::PausesAtTimelineEnd : RunEnd::Plays;
}
