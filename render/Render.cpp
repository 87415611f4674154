// The renderer's entry points: each runs one frame walk (render/FrameWalk.h)
// whose steps are the GL work of render/EffectDraw.h, with the frame's inputs.
#include "render/Render.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "render/EffectDraw.h"
#include "render/FrameWalk.h"

namespace {

class GlSteps final : public FrameWalk::Steps {
public:
    explicit GlSteps(const FrameInputs& inputs) : inputs_(inputs) {}

    bool readsInputs(const Effect& effect) override { return drawsWithProgram(effect); }
    void draw(Effect& effect) override { drawEffect(effect, inputs_); }
    bool capture(Effect& effect) override { return captureEffect(effect, inputs_); }
    bool stop() override { return inputs_.stopRequested && inputs_.stopRequested(); }

private:
    const FrameInputs& inputs_;
};

}  // namespace

FrameCounts renderEffect(Effect& effect, const FrameInputs& inputs) {
    GlSteps steps(inputs);
    FrameWalk walk(steps);
    walk.render(effect, false);
    return walk.counts();
}

FrameCounts renderCurrentEvent(const Demo* demo, const FrameInputs& inputs) {
    if (!demo) return FrameCounts{};
    Effect* effect = demo->effectAt(inputs.beat);
    return effect ? renderEffect(*effect, inputs) : FrameCounts{};
}

FrameCounts preparePass(const Demo* demo, const FrameInputs& inputs) {
    if (!demo) return FrameCounts{};
    GlSteps steps(inputs);
    FrameWalk walk(steps);
    walk.prepare(*demo);
    return walk.counts();
}
