// The renderer's entry points: each runs one frame walk (render/FrameWalk.h)
// whose steps are the GL work of render/EffectDraw.h, with the frame's inputs.
//
// A driver may queue many draws ahead of the GPU (or of llvmpipe's threads)
// when nothing reads them back, as in the prepare pass; a stop would then be
// followed by seconds of queued work. The steps keep at most two draws in
// flight with fences, which costs nothing while effects are captured (a
// read-back waits anyway).
#include "render/Render.h"
#include <GL/glew.h>
#include <deque>
#include "document/Demo.h"
#include "document/Effect.h"
#include "render/EffectDraw.h"
#include "render/FrameWalk.h"

namespace {

constexpr size_t drawsInFlight = 2;

class GlSteps final : public FrameWalk::Steps {
public:
    explicit GlSteps(const FrameInputs& inputs) : inputs_(inputs) {}
    GlSteps(const GlSteps&) = delete;
    GlSteps& operator=(const GlSteps&) = delete;
    ~GlSteps() {
        for (GLsync fence : fences_) glDeleteSync(fence);
    }

    bool readsInputs(const Effect& effect) override { return drawsWithProgram(effect); }
    void draw(Effect& effect) override {
        drawEffect(effect, inputs_);
        throttle();
    }
    bool capture(Effect& effect) override { return captureEffect(effect, inputs_); }
    bool stop() override { return inputs_.stopRequested && inputs_.stopRequested(); }

private:
    // Waits for the draw drawsInFlight back; contexts without sync objects
    // simply queue.
    void throttle() {
        if (!glFenceSync) return;
        fences_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        if (fences_.size() <= drawsInFlight) return;
        GLsync oldest = fences_.front();
        fences_.pop_front();
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(oldest);
    }

    const FrameInputs& inputs_;
    std::deque<GLsync> fences_;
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
