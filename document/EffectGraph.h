// Reachability in the graph that effectInputs form, so the editor can keep it
// acyclic: adding X to E's effectInputs closes a cycle exactly when E can be
// reached from X through effectInputs (X == E included). The walks use an
// explicit stack, skip none entries and visit each effect once, so they end
// on a graph that already holds a cycle (a file may) and on long chains.
#pragma once
#include <unordered_set>
#include <vector>

struct Effect;

// True when appending candidate to target's effectInputs would close a cycle.
bool closesCycle(const Effect* target, const Effect* candidate);

// Every effect reachable from roots (roots included) that reaches target,
// plus target itself: exactly the roots that closesCycle would refuse, found
// in one walk over the graph however many roots there are.
std::unordered_set<const Effect*> effectsReaching(const Effect* target,
                                                 const std::vector<Effect*>& roots);
