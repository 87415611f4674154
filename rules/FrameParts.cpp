// Splitting a range into parts and finding the effects that carry state.
#include "rules/FrameParts.h"
#include <algorithm>
#include <cmath>
#include "document/Demo.h"
#include "document/EffectGraph.h"
#include "rules/FrameTiming.h"

namespace {
// Every effect reachable from start through effect inputs.
std::unordered_set<const Effect*> reachable(const Effect& start) {
    std::unordered_set<const Effect*> seen;
    std::vector<const Effect*> stack(start.effectInputs.begin(), start.effectInputs.end());
    while (!stack.empty()) {
        const Effect* effect = stack.back();
        stack.pop_back();
        if (!effect || !seen.insert(effect).second) continue;
        stack.insert(stack.end(), effect->effectInputs.begin(), effect->effectInputs.end());
    }
    return seen;
}
// Adds the effects that drawing top draws, in the walk's order (an effect,
// then its inputs), skipping effects seen before.
void addDrawnEffects(const Effect& top, std::unordered_set<const Effect*>& seen,
                     std::vector<const Effect*>& drawn) {
    std::vector<const Effect*> stack{&top};
    while (!stack.empty()) {
        const Effect* effect = stack.back();
        stack.pop_back();
        if (!effect || !seen.insert(effect).second) continue;
        drawn.push_back(effect);
        if (effect->shader)
            stack.insert(stack.end(), effect->effectInputs.rbegin(), effect->effectInputs.rend());
    }
}

// The beats where the event playing can change: every event's start and end.
std::vector<float> eventEdges(const Demo& demo) {
    std::vector<float> edges;
    for (const Event* event : demo.events)
        for (const float edge : {event->start, event->end})
            if (!std::isnan(edge)) edges.push_back(edge);
    std::sort(edges.begin(), edges.end());
    return edges;
}

// The first frame of [0, frames) whose beat is at least beat, or frames.
int64_t firstFrameFrom(const FrameClock& clock, int64_t frames, float beat) {
    int64_t low = 0, high = frames;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (frameBeat(clock, middle) < beat)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
}  // namespace

int keyframeInterval(int fps) {
    return 2 * fps;
}

std::vector<FrameRange> splitFrames(int64_t frames, int parts, int64_t minimum) {
    if (frames <= 0) return {};
    const int64_t most = std::max<int64_t>(1, frames / std::max<int64_t>(1, minimum));
    const int64_t count = std::clamp<int64_t>(parts, 1, most);
    std::vector<FrameRange> ranges;
    for (int64_t i = 0; i < count; ++i)
        ranges.push_back({frames * i / count, frames * (i + 1) / count});
    return ranges;
}

std::unordered_set<const Effect*> statefulEffects(const Demo& demo) {
    std::unordered_set<const Effect*> stateful;
    for (const Effect* effect : demo.effects) {
        const auto& inputs = effect->effectInputs;
        if (effect->feedback || std::any_of(inputs.begin(), inputs.end(), [&](const Effect* input) {
                return input && closesCycle(effect, input);
            }))
            stateful.insert(effect);
    }
    return stateful;
}

bool eventKeepsState(const Event* event, const std::unordered_set<const Effect*>& stateful) {
    if (!event || !event->effect || stateful.empty()) return false;
    if (stateful.count(event->effect)) return true;
    for (const Effect* effect : reachable(*event->effect))
        if (stateful.count(effect)) return true;
    return false;
}

// Between two edges the same event plays, so one frame of each stretch
// stands for all of them: the cost follows the events, not the frames.
std::vector<const Effect*> playedEffects(const Demo& demo, const FrameClock& clock,
                                         int64_t frames) {
    const std::vector<float> edges = eventEdges(demo);
    std::unordered_set<const Effect*> seen;
    std::vector<const Effect*> drawn;
    for (int64_t n = 0; n < frames;) {
        const float beat = frameBeat(clock, n);
        if (const Effect* effect = demo.effectAt(beat)) addDrawnEffects(*effect, seen, drawn);
        const auto next = std::upper_bound(edges.begin(), edges.end(), beat);
        if (next == edges.end()) break;
        n = std::max(n + 1, firstFrameFrom(clock, frames, *next));
    }
    return drawn;
}

std::vector<const ShaderProgram*> programsOf(const std::vector<const Effect*>& effects) {
    std::vector<const ShaderProgram*> programs;
    for (const Effect* effect : effects)
        if (effect->shader &&
            std::find(programs.begin(), programs.end(), effect->shader) == programs.end())
            programs.push_back(effect->shader);
    return programs;
}
