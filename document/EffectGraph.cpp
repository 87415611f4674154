// Reachability over effectInputs. A single question (does X reach E?) is a
// walk from X that stops at E. The question for a whole list of effects is
// answered at once: walk forward from all of them recording each edge
// backwards, then walk those reversed edges from E.
#include "document/EffectGraph.h"
#include <unordered_map>
#include "document/Effect.h"

bool closesCycle(const Effect* target, const Effect* candidate) {
    if (!target || !candidate) return false;
    std::unordered_set<const Effect*> seen{candidate};
    std::vector<const Effect*> stack{candidate};
    while (!stack.empty()) {
        const Effect* effect = stack.back();
        stack.pop_back();
        if (effect == target) return true;
        for (const Effect* input : effect->effectInputs)
            if (input && seen.insert(input).second) stack.push_back(input);
    }
    return false;
}

using ReverseEdges = std::unordered_map<const Effect*, std::vector<const Effect*>>;

// For every effect reachable from roots, the effects that list it as an input.
static ReverseEdges takenBy(const std::vector<Effect*>& roots) {
    ReverseEdges parents;
    std::unordered_set<const Effect*> seen;
    std::vector<const Effect*> stack;
    for (const Effect* root : roots)
        if (root && seen.insert(root).second) stack.push_back(root);
    while (!stack.empty()) {
        const Effect* effect = stack.back();
        stack.pop_back();
        for (const Effect* input : effect->effectInputs) {
            if (!input) continue;
            parents[input].push_back(effect);
            if (seen.insert(input).second) stack.push_back(input);
        }
    }
    return parents;
}

std::unordered_set<const Effect*> effectsReaching(const Effect* target,
                                                 const std::vector<Effect*>& roots) {
    std::unordered_set<const Effect*> reaching;
    if (!target) return reaching;
    const ReverseEdges parents = takenBy(roots);
    reaching.insert(target);
    std::vector<const Effect*> stack{target};
    while (!stack.empty()) {
        const auto found = parents.find(stack.back());
        stack.pop_back();
        if (found == parents.end()) continue;
        for (const Effect* parent : found->second)
            if (reaching.insert(parent).second) stack.push_back(parent);
    }
    return reaching;
}
