// The renderer's entry points: each runs one frame walk (rules/FrameWalk.h)
// whose steps are the GL work of render/EffectDraw.h, with the frame's inputs.
//
// Each draw binds where it goes (its own output, or the frame's target) and
// sets the viewport; the target is bound again when the frame ends, for
// whatever the caller draws over it.
//
// A driver may queue many draws ahead of the GPU (or of llvmpipe's threads)
// when nothing reads them back, as in the prepare pass; a stop would then be
// followed by seconds of queued work. The steps keep at most two draws in
// flight with fences.
#include "render/Render.h"
#include <GL/glew.h>
#include <deque>
#include "document/Demo.h"
#include "document/Effect.h"
#include "render/DocumentGl.h"
#include "render/EffectDraw.h"
#include "render/EffectTarget.h"
#include "rules/FrameWalk.h"

namespace {

constexpr size_t drawsInFlight = 2;

void bindTarget(const RenderTarget& target, const FrameInputs& inputs) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, inputs.width, inputs.height);
}

class GlSteps final : public FrameWalk::Steps {
public:
    GlSteps(DocumentGl& gl, const FrameInputs& inputs, const RenderTarget& target)
        : gl_(gl), inputs_(inputs), target_(target) {}
    GlSteps(const GlSteps&) = delete;
    GlSteps& operator=(const GlSteps&) = delete;
    ~GlSteps() {
        for (GLsync fence : fences_) glDeleteSync(fence);
        bindTarget(target_, inputs_);
    }

    bool readsInputs(const Effect& effect) override { return drawsWithProgram(gl_, effect); }
    bool draw(Effect& effect, bool intoOutput, bool shown) override {
        const bool written = intoOutput && drawIntoOutput(effect);
        if (!written) {
            bindTarget(target_, inputs_);
            drawEffect(gl_, effect, inputs_);
        } else if (shown && !target_.intoEffectOutput) {
            copyOutputTo(gl_.effect(effect), target_.framebuffer);
        }
        throttle();
        return written;
    }
    bool stop() override { return inputs_.stop && inputs_.stop->stopRequested(); }

private:
    bool drawIntoOutput(Effect& effect) {
        EffectGl& output = gl_.effect(effect);
        if (!allocateOutput(output, gl_.memory(), readsOwnOutput(effect), inputs_.width,
                            inputs_.height))
            return false;
        bindOutputForDrawing(output);
        drawEffect(gl_, effect, inputs_);
        finishOutput(output);
        return true;
    }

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
    const RenderTarget target_;
    std::deque<GLsync> fences_;
};

}  // namespace

FrameCounts renderEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs,
                         const RenderTarget& target) {
    GlSteps steps(gl, inputs, target);
    FrameWalk walk(steps);
    walk.render(effect, target.intoEffectOutput);
    return walk.counts();
}

FrameCounts renderCurrentEvent(DocumentGl& gl, const FrameInputs& inputs,
                               const RenderTarget& target) {
    Effect* effect = gl.demo() ? gl.demo()->effectAt(inputs.beat) : nullptr;
    if (effect) return renderEffect(gl, *effect, inputs, target);
    bindTarget(target, inputs);
    return FrameCounts{};
}

FrameCounts preparePass(DocumentGl& gl, const FrameInputs& inputs, const RenderTarget& target) {
    if (!gl.demo()) return bindTarget(target, inputs), FrameCounts{};
    GlSteps steps(gl, inputs, target);
    FrameWalk walk(steps);
    walk.prepare(*gl.demo());
    return walk.counts();
}
