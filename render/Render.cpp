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
#include "render/DocumentGl.h"
#include "render/EffectDraw.h"
#include "render/FrameWalk.h"

namespace {

constexpr size_t drawsInFlight = 2;

class GlSteps final : public FrameWalk::Steps {
public:
    GlSteps(DocumentGl& gl, const FrameInputs& inputs) : gl_(gl), inputs_(inputs) {}
    GlSteps(const GlSteps&) = delete;
    GlSteps& operator=(const GlSteps&) = delete;
    ~GlSteps() {
        for (GLsync fence : fences_) glDeleteSync(fence);
    }

    bool readsInputs(const Effect& effect) override { return drawsWithProgram(gl_, effect); }
    void draw(Effect& effect) override {
        drawEffect(gl_, effect, inputs_);
        throttle();
    }
    bool capture(Effect& effect) override { return captureEffect(gl_, effect, inputs_); }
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

    DocumentGl& gl_;
    const FrameInputs& inputs_;
    std::deque<GLsync> fences_;
};

}  // namespace

FrameCounts renderEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs,
                         bool captureTop) {
    GlSteps steps(gl, inputs);
    FrameWalk walk(steps);
    walk.render(effect, captureTop);
    return walk.counts();
}

FrameCounts renderCurrentEvent(DocumentGl& gl, const FrameInputs& inputs) {
    if (!gl.demo()) return FrameCounts{};
    Effect* effect = gl.demo()->effectAt(inputs.beat);
    return effect ? renderEffect(gl, *effect, inputs) : FrameCounts{};
}

FrameCounts preparePass(DocumentGl& gl, const FrameInputs& inputs) {
    if (!gl.demo()) return FrameCounts{};
    GlSteps steps(gl, inputs);
    FrameWalk walk(steps);
    walk.prepare(*gl.demo());
    return walk.counts();
}
