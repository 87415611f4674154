// Effects drawn into their own targets against the read-back path they
// replace: the same frame walk with every effect drawn into the back buffer
// and copied into its output texture through CPU memory (glReadPixels, then
// glTexImage2D), kept here as the reference. Over several frames the screen
// and every output must match it byte for byte, for each built-in effect and
// for the feedback, diamond and shared-input fixtures, played onto the window,
// into an effect's output (the viewport) and into a framebuffer object (the
// export). Also: a feedback effect samples its previous output, never the
// texture it is writing; outputs are charged what their textures hold; and
// an effect destroyed mid-run deletes its framebuffer and textures.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "render/EffectDraw.h"
#include "rules/FrameWalk.h"
#include "tests/gl/RenderTest.h"

namespace {

// The read-back path: draws into the back buffer; an effect drawn into its
// output is read back into CPU memory and uploaded into its output texture.
class ReadBackSteps final : public FrameWalk::Steps {
public:
    ReadBackSteps(DocumentGl& gl, const FrameInputs& inputs) : gl_(gl), inputs_(inputs) {}

    bool readsInputs(const Effect& effect) override { return drawsWithProgram(gl_, effect); }
    bool draw(Effect& effect, bool intoOutput, bool) override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, inputs_.width, inputs_.height);
        // A feedback effect reads its output from its first frame on.
        if (effect.feedback) ensureOutput(effect);
        drawEffect(gl_, effect, inputs_);
        if (!intoOutput) return false;
        std::vector<uint8_t> pixels(rgbaBytes(inputs_.width, inputs_.height));
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, inputs_.width, inputs_.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glBindTexture(GL_TEXTURE_2D, ensureOutput(effect));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, inputs_.width, inputs_.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return true;
    }
    bool stop() override { return false; }

private:
    // Zero-filled, as the read-back block it was made from.
    GLuint ensureOutput(const Effect& effect) {
        EffectGl& own = gl_.effect(effect);
        if (own.outputTexture == 0) {
            const std::vector<uint8_t> zeros(rgbaBytes(inputs_.width, inputs_.height));
            own.outputTexture =
                createTexture(inputs_.width, inputs_.height, zeros.data(), clampWrapMode());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        return own.outputTexture;
    }

    DocumentGl& gl_;
    const FrameInputs& inputs_;
};

// True when the window's back buffer keeps alpha; without it the read-back
// path turned every output opaque, where a target keeps what the effect drew.
bool windowKeepsAlpha() {
    GLint bits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits);
    return bits > 0;
}

// Bytes that differ; red, green and blue only unless alpha is set.
size_t differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool alpha) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if ((alpha || i % 4 != 3) && a[i] != b[i]) ++count;
    return count;
}

// Every effect reachable from top, once each.
std::vector<Effect*> reachable(Effect& top) {
    std::vector<Effect*> found{&top};
    for (size_t i = 0; i < found.size(); ++i)
        for (Effect* input : found[i]->effectInputs)
            if (input && std::find(found.begin(), found.end(), input) == found.end())
                found.push_back(input);
    return found;
}

enum class Played { Window, ViewportOutput, Framebuffer };

const char* name(Played played) {
    switch (played) {
        case Played::Window: return "onto the window";
        case Played::ViewportOutput: return "into its output";
        case Played::Framebuffer: return "into a framebuffer object";
    }
    return "";
}

// Plays top for frames frames at the given beats on both paths, each with its
// own GL side, and compares what each frame shows and every output.
void expectSamePixels(Effect& top, const std::vector<float>& beats, Played played) {
    SCOPED_TRACE(name(played));
    DocumentGl targets(testMemory()), readBack(testMemory());
    FramebufferObject fbo;
    const std::vector<Effect*> effects = reachable(top);
    for (size_t frame = 0; frame < beats.size(); ++frame) {
        SCOPED_TRACE(testing::Message() << top.name << ", frame " << frame);
        const FrameInputs inputs = frameAt(beats[frame]);

        clearTo(0.2f, 0.4f, 0.6f);
        RenderTarget target = RenderTarget::window();
        if (played == Played::ViewportOutput) target = RenderTarget::effectOutput();
        if (played == Played::Framebuffer) target = RenderTarget::framebufferObject(fbo.framebuffer);
        renderEffect(targets, top, inputs, target);
        std::vector<uint8_t> shown;
        if (played == Played::Window) shown = readBackBuffer();
        if (played == Played::ViewportOutput) shown = readTexture(targets.effect(top).outputTexture);
        if (played == Played::Framebuffer) shown = fbo.read();

        clearTo(0.2f, 0.4f, 0.6f);
        ReadBackSteps steps(readBack, inputs);
        FrameWalk walk(steps);
        walk.render(top, played == Played::ViewportOutput);
        const std::vector<uint8_t> wanted = played == Played::ViewportOutput
                                                ? readTexture(readBack.effect(top).outputTexture)
                                                : readBackBuffer();
        EXPECT_EQ(differences(shown, wanted, false), 0u) << "on the screen";

        for (Effect* effect : effects) {
            const GLuint ours = targets.effect(*effect).outputTexture;
            const GLuint theirs = readBack.effect(*effect).outputTexture;
            ASSERT_EQ(ours != 0, theirs != 0) << effect->name;
            if (!ours) continue;
            EXPECT_EQ(differences(readTexture(ours), readTexture(theirs), windowKeepsAlpha()), 0u)
                << "output of " << effect->name;
        }
    }
    glClearColor(0, 0, 0, 1);
}

void expectSamePixelsEverywhere(Effect& top, const std::vector<float>& beats) {
    for (Played played : {Played::Window, Played::ViewportOutput, Played::Framebuffer})
        expectSamePixels(top, beats, played);
}

TEST(Targets, EveryBuiltinEffectMatchesTheReadBackPath) {
    for (Event* event : builtinDemo->events) {
        const float start = event->start + 1.0f;
        expectSamePixelsEverywhere(*event->effect,
                                   {start, start + 0.25f, start + 0.5f, start + 0.75f});
    }
    // Not played by an event, but an effect of the production all the same.
    for (Effect* effect : builtinDemo->effects)
        if (effect->feedback) expectSamePixelsEverywhere(*effect, {420.0f, 421.0f, 422.0f});
}

// Adds 10/255 to its own previous output where a plasma leaves it, so the
// feedback, the picture and the positions all show.
std::unique_ptr<ShaderProgram> feedbackProgram() {
    return makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform vec2 resolution;\n"
        "uniform float beat;\n"
        "void main() {\n"
        "    vec2 uv = gl_FragCoord.xy / resolution;\n"
        "    vec4 last = texture(tex, uv.yx);\n"
        "    float wave = 0.5 + 0.5 * sin(uv.x * 17.0 + uv.y * 5.0 + beat);\n"
        "    colour = vec4(fract(last.rgb + vec3(10.0, 20.0, 30.0) / 255.0 * wave), wave);\n"
        "}\n"));
}

// Mixes "tex" and "tex1" at shifted positions. Their alpha is left alone:
// the read-back path lost it (see OutputsKeepTheAlphaTheirEffectDrew).
std::unique_ptr<ShaderProgram> mixProgram() {
    return makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform sampler2D tex1;\n"
        "uniform vec2 resolution;\n"
        "void main() {\n"
        "    vec2 uv = gl_FragCoord.xy / resolution;\n"
        "    colour = vec4(texture(tex, uv).rg, texture(tex1, uv * 0.5 + 0.25).gb);\n"
        "}\n"));
}

// Leaves most pixels to whatever the target held, so the clear shows.
std::unique_ptr<ShaderProgram> discardingProgram() {
    return makeProgram(fragment(
        "uniform float beat;\n"
        "void main() {\n"
        "    if (mod(gl_FragCoord.x + gl_FragCoord.y + beat, 7.0) > 2.0) discard;\n"
        "    colour = vec4(1.0, 0.5, 0.25, 0.5);\n"
        "}\n"));
}

TEST(Targets, FixturesMatchTheReadBackPath) {
    auto looping = feedbackProgram();
    auto copyA = copyProgram(), copyB = copyProgram();
    auto mixing = mixProgram();
    auto discarding = discardingProgram();
    const std::vector<float> beats{0.0f, 1.0f, 2.0f, 3.0f, 4.0f};

    // A feedback chain: feedback -> copy -> copy.
    Effect back("back", looping.get(), 0, nullptr, true);
    Effect front("front", copyA.get(), 0, &back, false);
    Effect post("post", copyB.get(), 0, &front, false);
    expectSamePixelsEverywhere(post, beats);
    // The feedback effect played by an event itself.
    expectSamePixelsEverywhere(back, beats);

    // A diamond: top reads left and right, both read the feedback effect.
    Effect shared("shared", looping.get(), 0, nullptr, true);
    Effect left("left", copyA.get(), 0, &shared, false);
    Effect right("right", copyB.get(), 0, &shared, false);
    Effect diamond("diamond", mixing.get(), 0, &left, false);
    diamond.effectInputs.push_back(&right);
    expectSamePixelsEverywhere(diamond, beats);

    // One input listed twice, and an input that discards most of its pixels.
    Effect holes("holes", discarding.get(), 0, nullptr, false);
    Effect twice("twice", mixing.get(), 0, &holes, false);
    twice.effectInputs.push_back(&holes);
    expectSamePixelsEverywhere(twice, beats);

    // An effect listing itself among its inputs.
    Effect self("self", looping.get(), 0, nullptr, false);
    self.effectInputs.push_back(&self);
    Effect reader("reader", copyA.get(), 0, &self, false);
    expectSamePixelsEverywhere(reader, beats);
}

// Where the targets differ from the read-back path: an output keeps the alpha
// its effect drew on every target, as the export's read-back already did,
// instead of the alpha of the window's back buffer (none on most visuals).
TEST(Targets, OutputsKeepTheAlphaTheirEffectDrew) {
    auto halfAlpha = makeProgram(fragment("void main() { colour = vec4(1.0, 0.0, 0.0, 0.5); }\n"));
    auto alphaAsRed = makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "void main() { colour = vec4(texture(tex, vec2(0.5)).a, 0.0, 0.0, 1.0); }\n"));
    Effect input("input", halfAlpha.get(), 0, nullptr, false);
    Effect parent("parent", alphaAsRed.get(), 0, &input, false);
    FramebufferObject fbo;
    for (const RenderTarget& target :
         {RenderTarget::window(), RenderTarget::framebufferObject(fbo.framebuffer)}) {
        SCOPED_TRACE(target.framebuffer ? "framebuffer object" : "window");
        renderEffect(testGl(), parent, frameAt(), target);
        const std::vector<uint8_t> shown = target.framebuffer ? fbo.read() : readBackBuffer();
        EXPECT_TRUE(near(Rgba{shown[0], shown[1], shown[2], 255}, Rgba{128, 0, 0, 255}, 1))
            << int(shown[0]);
    }
}

TEST(Targets, FeedbackSamplesItsPreviousOutputNeverTheTextureItWrites) {
    auto looping = feedbackProgram();
    auto copy = copyProgram();
    Effect back("back", looping.get(), 0, nullptr, true);
    Effect post("post", copy.get(), 0, &back, false);
    render(post);
    const EffectGl& gl = testGl().effect(back);
    ASSERT_NE(gl.spareTexture, 0u);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const GLuint previous = gl.outputTexture, next = gl.spareTexture;
        const std::vector<uint8_t> before = readTexture(previous);
        render(post, float(frame));
        // The texture drawn into is the output now, and the one read is the spare,
        // left as it was: the draw did not write what it sampled.
        EXPECT_EQ(gl.outputTexture, next);
        EXPECT_EQ(gl.spareTexture, previous);
        EXPECT_EQ(readTexture(previous), before);
        GLint attached = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(GLuint(attached), next);
    }
}

TEST(Targets, OutputsAreChargedWhatTheirTexturesHold) {
    auto solid = solidProgram(0, 1, 0);
    auto copy = copyProgram();
    const size_t frame = rgbaBytes(testScreen.width, testScreen.height);
    MemoryBudget& budget = testMemory();
    struct Case {
        bool feedback;
        size_t textures;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.feedback ? "feedback" : "plain");
        Effect input("input", solid.get(), 0, nullptr, c.feedback);
        Effect parent("parent", copy.get(), 0, &input, false);
        const size_t before = budget.used();
        render(parent);
        EXPECT_EQ(budget.used(), before + c.textures * frame);
        // Another size replaces the output and its charge.
        FrameInputs small = frameAt();
        small.width = 16;
        small.height = 8;
        renderEffect(testGl(), parent, small, RenderTarget::window());
        EXPECT_EQ(budget.used(), before + c.textures * rgbaBytes(16, 8));
        testGl().forget(input);
        testGl().deleteForgotten();
        EXPECT_EQ(budget.used(), before);
    }
}

TEST(Targets, EffectDestroyedMidRunDeletesItsFramebufferAndTextures) {
    auto looping = feedbackProgram();
    auto copy = copyProgram();
    struct Case {
        const char* what;
        bool feedback;
        bool wholeDocument;
    };
    for (const Case& c : {Case{"forgotten", false, false}, Case{"forgotten, feedback", true, false},
                          Case{"with its document", true, true}}) {
        SCOPED_TRACE(c.what);
        auto gl = std::make_unique<DocumentGl>(testMemory());
        Effect input("input", looping.get(), 0, nullptr, c.feedback);
        Effect parent("parent", copy.get(), 0, &input, false);
        for (int frame = 0; frame < 2; ++frame)
            renderEffect(*gl, parent, frameAt(float(frame)), RenderTarget::window());
        const EffectGl made = gl->effect(input);
        ASSERT_TRUE(glIsFramebuffer(made.framebuffer));
        ASSERT_TRUE(glIsTexture(made.outputTexture));
        ASSERT_EQ(glIsTexture(made.spareTexture) == GL_TRUE, c.feedback);
        if (c.wholeDocument) {
            gl.reset();
        } else {
            gl->forget(input);
            gl->deleteForgotten();
            // The run goes on without it.
            parent.effectInputs.clear();
            EXPECT_EQ(renderEffect(*gl, parent, frameAt(), RenderTarget::window()).rendered, 1u);
        }
        EXPECT_FALSE(glIsFramebuffer(made.framebuffer));
        EXPECT_FALSE(glIsTexture(made.outputTexture));
        EXPECT_FALSE(glIsTexture(made.spareTexture));
    }
}

}  // namespace
