// The order of one frame's work over the effect graph, apart from the GL calls
// that do it: which effects are drawn, in what order, which into their own
// outputs, and where the frame stops. Inputs come before the effect that reads them (a
// post-order walk of effectInputs in list order) on an explicit stack, so a
// chain of any length fits. Each effect is drawn at most once per walk; an
// effect already on the path being drawn (a cycle) is not descended into.
// The marks live in the walk and die with the frame. Render.cpp runs it with
// GL steps; tests run it with steps that record.
#pragma once
#include <list>
#include <unordered_set>
#include <vector>
#include "rules/FrameCounts.h"

struct Demo;
struct Effect;

class FrameWalk {
public:
    // What drawing means to a walk.
    struct Steps {
        // False for an effect that only clears: its inputs are not drawn.
        virtual bool readsInputs(const Effect& effect) = 0;
        // Draws the effect: into its own output when intoOutput is set, and
        // onto the frame's target when shown (the played effect); both may
        // hold. True when its output was written; false for an output that
        // could not be made, and the effect is then drawn onto the target.
        virtual bool draw(Effect& effect, bool intoOutput, bool shown) = 0;
        // Asked before each draw; true ends the frame there.
        virtual bool stop() = 0;

    protected:
        ~Steps() = default;
    };

    explicit FrameWalk(Steps& steps) : steps_(steps) {}

    // Draws top after its inputs, unless it was drawn earlier in this walk;
    // into its output too when outputTop is set or it takes feedback. Inputs
    // always draw into their outputs.
    void render(Effect& top, bool outputTop);

    // The start-up pass: every effect of the document in array order; an
    // effect that another reads draws into its output, so reaching it later
    // costs no second draw and a chain of N effects takes N draws.
    void prepare(const Demo& demo);

    const FrameCounts& counts() const { return counts_; }

private:
    struct Visit {
        Effect* effect;
        std::list<Effect*>::iterator next;  // the next input to look at
    };

    void enter(Effect& effect);
    void finish(Effect& effect, bool intoOutput, bool shown);

    Steps& steps_;
    FrameCounts counts_;
    std::vector<Visit> path_;
    std::unordered_set<const Effect*> onPath_;
    std::unordered_set<const Effect*> done_;
};
