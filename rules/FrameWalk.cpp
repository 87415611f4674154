// The frame walk: plain bookkeeping over the effect graph, no GL.
#include "rules/FrameWalk.h"
#include "document/Demo.h"
#include "document/Effect.h"

namespace {

// Every effect that some effect reachable from the document reads.
std::unordered_set<const Effect*> effectsReadByOthers(const Demo& demo) {
    std::unordered_set<const Effect*> read, seen;
    std::vector<const Effect*> pending(demo.effects.begin(), demo.effects.end());
    while (!pending.empty()) {
        const Effect* effect = pending.back();
        pending.pop_back();
        if (!effect || !seen.insert(effect).second) continue;
        for (const Effect* input : effect->effectInputs) {
            if (!input) continue;
            read.insert(input);
            pending.push_back(input);
        }
    }
    return read;
}

}  // namespace

void FrameWalk::enter(Effect& effect) {
    const auto first =
        steps_.readsInputs(effect) ? effect.effectInputs.begin() : effect.effectInputs.end();
    path_.push_back(Visit{&effect, first});
    onPath_.insert(&effect);
}

void FrameWalk::finish(Effect& effect, bool intoOutput, bool shown) {
    if (steps_.draw(effect, intoOutput, shown) && intoOutput) ++counts_.outputs;
    ++counts_.rendered;
    done_.insert(&effect);
}

void FrameWalk::render(Effect& top, bool outputTop) {
    if (counts_.stopped || done_.count(&top)) return;
    enter(top);
    while (!path_.empty()) {
        Visit& visit = path_.back();
        if (visit.next != visit.effect->effectInputs.end()) {
            Effect* input = *visit.next++;
            // None entries, effects on the path (a cycle) and effects already
            // drawn in this walk keep what their output holds now.
            if (input && !onPath_.count(input) && !done_.count(input)) enter(*input);
            continue;
        }
        Effect& effect = *visit.effect;
        path_.pop_back();
        onPath_.erase(&effect);
        if (steps_.stop()) {
            counts_.stopped = true;
            break;
        }
        // A feedback effect reads its own last output: written on every
        // path, or one played directly would freeze.
        const bool isTop = &effect == &top;
        finish(effect, !isTop || outputTop || effect.feedback, isTop);
    }
    path_.clear();
    onPath_.clear();
}

void FrameWalk::prepare(const Demo& demo) {
    const std::unordered_set<const Effect*> read = effectsReadByOthers(demo);
    for (Effect* effect : demo.effects) {
        if (counts_.stopped) return;
        if (effect) render(*effect, read.count(effect) != 0);
    }
}
