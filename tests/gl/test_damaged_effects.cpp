// Documents may hold what the editor never builds: a cycle in effectInputs,
// effects without a shader or with a program that never linked (played by an
// event or used as an input) and none entries among the inputs. Rendering them must not crash and gives the
// documented picture. Also the two places that render outside the editor:
// the current event and the start-up prepare pass.
#include <gtest/gtest.h>
#include "document/Demo.h"
#include "document/Event.h"
#include "render/EffectDraw.h"
#include "render/Render.h"
#include "tests/gl/RenderTest.h"

namespace {

const Rgba green{0, 255, 0, 255};

Rgba centre() { return opaque(readPixel(testScreen.width / 2, testScreen.height / 2)); }

TEST(DamagedEffects, CycleIsNotDescendedInto) {
    auto copy = copyProgram();
    auto solid = solidProgram(0, 1, 0);
    // a -> b -> a: b is rendered once and binds a's last output (none yet).
    Effect a("a", copy.get(), 0, nullptr, false);
    Effect b("b", solid.get(), 0, &a, false);
    a.effectInputs.push_back(&b);
    clearTo(1, 0, 0);
    const FrameCounts counts = render(a);
    EXPECT_EQ(counts.rendered, 2u);
    EXPECT_EQ(counts.outputs, 1u);
    EXPECT_TRUE(near(centre(), green)) << describe(centre());
    EXPECT_NE(testGl().effect(b).outputTexture, 0u);
    // The next frame starts afresh: the cycle is walked the same way again.
    EXPECT_EQ(render(a).rendered, 2u);

    // An effect listing itself reads its own last output, like feedback.
    Effect self("self", copy.get(), 0, nullptr, false);
    self.effectInputs.push_back(&self);
    ASSERT_TRUE(fillOutput(self, 0, 0, 1));
    clearTo(1, 0, 0);
    EXPECT_EQ(render(self).rendered, 1u);
    EXPECT_TRUE(near(centre(), Rgba{0, 0, 255, 255})) << describe(centre());
}

TEST(DamagedEffects, EffectWithoutAProgramThatLinkedClearsAndDrawsNothing) {
    auto solid = solidProgram(1, 0, 0);
    auto red = makeEffect(solid.get());
    auto broken = makeProgram(fragment("void main() { colour = not glsl; }\n"));
    ASSERT_FALSE(isLinked(*broken));
    auto copy = copyProgram();
    const Rgba clearColourSeen{64, 128, 191, 255};

    struct Case {
        const char* what;
        ShaderProgram* program;
    };
    for (const Case& c : {Case{"no shader", nullptr}, Case{"never linked", broken.get()}}) {
        SCOPED_TRACE(c.what);
        // It reads an input, which is not drawn for it since nothing samples it.
        Effect empty("untitled effect", c.program, 0, red.get(), false);

        // As an event's effect, drawn after an effect whose program is still in use.
        Demo demo;
        demo.events.push_back(new Event("empty", &empty, 0.0f, 10.0f));
        DocumentGl gl(demo, testMemory());
        render(*red);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        const FrameCounts counts = renderCurrentEvent(gl, frameAt(5.0f), RenderTarget::window());
        EXPECT_EQ(counts.rendered, 1u);
        EXPECT_EQ(counts.outputs, 0u);
        EXPECT_TRUE(near(centre(), clearColourSeen, 1)) << describe(centre());
        EXPECT_TRUE(near(opaque(readPixel(0, 0)), clearColourSeen, 1));

        // As an input: its output is the clear colour, and its parent
        // still gives it a unit.
        Effect parent("parent", copy.get(), 0, &empty, false);
        render(*red);
        render(parent);
        EXPECT_NE(testGl().effect(empty).outputTexture, 0u);
        EXPECT_TRUE(near(centre(), clearColourSeen, 1)) << describe(centre());
        EXPECT_EQ(boundTexture(0), 0u);
        glClearColor(0, 0, 0, 1);
        testGl().forget(empty);
        testGl().deleteForgotten();
    }
}

TEST(DamagedEffects, NoneInputKeepsItsUnitBoundToZero) {
    auto bothProgram = makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "uniform sampler2D tex1;\n"
        "uniform vec2 resolution;\n"
        "void main() {\n"
        "    vec2 uv = gl_FragCoord.xy / resolution;\n"
        "    colour = vec4(uv.x < 0.5 ? textureLod(tex, uv, 0.0).rgb : textureLod(tex1, uv, 0.0).rgb,\n"
        "                  1.0);\n"
        "}\n"));
    auto solid = solidProgram(0, 1, 0);
    auto input = makeEffect(solid.get());
    Effect parent("parent", bothProgram.get(), 0, nullptr, false);
    parent.effectInputs.push_back(nullptr);
    parent.effectInputs.push_back(input.get());
    clearTo(1, 1, 1);
    render(parent);
    // Unit 0 holds texture 0, which has no image and samples black.
    EXPECT_TRUE(near(opaque(readPixel(40, 90)), Rgba{0, 0, 0, 255})) << describe(readPixel(40, 90));
    EXPECT_TRUE(near(opaque(readPixel(280, 90)), green)) << describe(readPixel(280, 90));
    EXPECT_EQ(boundTexture(0), 0u);
    EXPECT_EQ(boundTexture(1), 0u);
}

TEST(RenderPaths, CurrentEventDrawsItsEffectOrNothing) {
    auto solid = solidProgram(0, 1, 0);
    auto effect = makeEffect(solid.get());
    Demo demo;
    demo.events.push_back(new Event("green", effect.get(), 10.0f, 20.0f));
    DocumentGl gl(demo, testMemory());

    struct Case {
        float beat;
        Rgba want;
    };
    for (const Case& c : {Case{10.0f, green}, Case{19.5f, green}, Case{20.0f, {0, 0, 255, 255}},
                          Case{-1.0f, {0, 0, 255, 255}}}) {
        clearTo(0, 0, 1);
        renderCurrentEvent(gl, frameAt(c.beat), RenderTarget::window());
        EXPECT_TRUE(near(centre(), c.want)) << "beat " << c.beat << ": " << describe(centre());
    }
    // The event's effect itself is drawn straight into the window, not into an output.
    EXPECT_EQ(gl.effect(*effect).outputTexture, 0u);

    // No document: nothing to draw, no crash.
    DocumentGl none(testMemory());
    EXPECT_EQ(renderCurrentEvent(none, frameAt(10.0f), RenderTarget::window()).rendered, 0u);
}

TEST(RenderPaths, PreparePassGivesInputsAndFeedbackEffectsTheirOutputs) {
    auto copy = copyProgram();
    auto front = copyProgram();
    auto post = copyProgram();
    Demo demo;
    demo.effects.push_back(new Effect("gol_back", copy.get(), 0, nullptr, true));
    demo.effects.push_back(new Effect("gol_front", front.get(), 0, demo.effects[0], false));
    demo.effects.push_back(new Effect("gol_post", post.get(), 0, demo.effects[1], false));
    demo.effects.push_back(new Effect("untitled effect", nullptr, nullptr, nullptr, false));
    DocumentGl gl(demo, testMemory());
    const FrameCounts counts = preparePass(gl, frameAt(), RenderTarget::window());
    EXPECT_EQ(counts.rendered, 4u);
    EXPECT_EQ(counts.outputs, 2u);
    for (int i : {0, 1}) {
        EXPECT_NE(gl.effect(*demo.effects[i]).framebuffer, 0u) << i;
        EXPECT_NE(gl.effect(*demo.effects[i]).outputTexture, 0u) << i;
    }
    for (int i : {2, 3}) {
        EXPECT_EQ(gl.effect(*demo.effects[i]).framebuffer, 0u) << i;
        EXPECT_EQ(gl.effect(*demo.effects[i]).outputTexture, 0u) << i;
    }
}

}  // namespace
