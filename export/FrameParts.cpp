// Splitting a range into parts and finding the effects that carry state.
#include "export/FrameParts.h"
#include <algorithm>
#include "document/Demo.h"
#include "document/EffectGraph.h"

namespace {
// Every effect reachable from start through effect inputs.
std::unordered_set<const Effect*> reachable(const Effect& start) {
    std::unordered_set<const Effect*> seen;
    std::vector<const Effect*> stack(start.effectInputs.begin(), start.effectInputs.end());
    while (!stack.empty()) {
        const Effect* effect = stack.back();
        stack.pop_back();
        // Inputs may be null or form a cycle; insert fails for an effect already seen, which ends
        // the walk. start itself is in the result only when a cycle leads back to it.
        if (!effect || !seen.insert(effect).second) continue;
        stack.insert(stack.end(), effect->effectInputs.begin(), effect->effectInputs.end());
    }
    return seen;
}
}  // namespace

int keyframeInterval(int fps) {
    return 2 * fps;
}

std::vector<FrameRange> splitFrames(int64_t frames, int parts, int64_t minimum) {
    if (frames <= 0) return {};
    // Parts shorter than minimum are avoided by lowering their number, though not below one: 100
    // frames, 8 parts and a minimum of 30 give most = 3, so three ranges.
    const int64_t most = std::max<int64_t>(1, frames / std::max<int64_t>(1, minimum));
    const int64_t count = std::clamp<int64_t>(parts, 1, most);
    std::vector<FrameRange> ranges;
    // Both bounds use the same formula, so each end is the next start and the last end is exactly
    // frames: 0 to 33, 33 to 66, 66 to 100.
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
    // reachable starts from the inputs, so the event's own effect is tested separately.
    if (stateful.count(event->effect)) return true;
    for (const Effect* effect : reachable(*event->effect))
        if (stateful.count(effect)) return true;
    return false;
}
