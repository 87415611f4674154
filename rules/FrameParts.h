// Parts of an export: consecutive ranges of frame indices that separate runs
// render on their own (--frames A:B) and a join puts back together. Each
// part's first frame is a keyframe of its own encode, so a part shorter than
// the encoder's keyframe interval costs an extra keyframe and nothing gains
// from it; the split keeps parts at least that long.
// Which earlier frames a part must still draw: a frame leaves nothing behind
// unless it draws an effect that keeps state (one that reads its own output,
// or sits on a cycle of effect inputs and so reads its last output); the
// rest only advance ShaderToy's frame counter, which needs no drawing.
// Which programs an export draws: those its frames' events reach, so one that
// does not build can fail the export before its first frame.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

struct Demo;
struct Effect;
struct Event;
struct FrameClock;
struct ShaderProgram;

// Frames [first, end) of an export.
struct FrameRange {
    int64_t first = 0;
    int64_t end = 0;
    bool operator==(const FrameRange& other) const {
        return first == other.first && end == other.end;
    }
};

// Frames from one keyframe of an exported video to the next: two seconds,
// so a player seeks quickly and a part of a few seconds is still allowed.
int keyframeInterval(int fps);

// [0, frames) in at most parts consecutive ranges of near-equal length, each
// at least minimum frames long; a range shorter than that is one part.
// Empty for no frames.
std::vector<FrameRange> splitFrames(int64_t frames, int parts, int64_t minimum);

// Effects whose output carries from one frame to the next.
std::unordered_set<const Effect*> statefulEffects(const Demo& demo);

// True when drawing event's effect can reach an effect of stateful, so a
// part starting later must draw that frame too before its own first frame.
bool eventKeepsState(const Event* event, const std::unordered_set<const Effect*>& stateful);

// The effects that frames [0, frames) of clock draw: the effect of the event
// at each frame's beat and the effects it reads through its inputs (as the
// frame walk descends: only below an effect that has a program), each once,
// in the order first drawn. An effect no frame's event reaches is not among
// them.
std::vector<const Effect*> playedEffects(const Demo& demo, const FrameClock& clock,
                                         int64_t frames);

// The programs of effects, each once, in their order.
std::vector<const ShaderProgram*> programsOf(const std::vector<const Effect*>& effects);
