// Replacing the session's document again and again, as the editor's Load and
// New do, gives back everything each document held: once the frame is drawn,
// the memory budget and the set of live GL names are exactly what they were
// before the first document came.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "rules/ShaderText.h"
#include "render/DocumentBuild.h"
#include "render/FrameState.h"
#include "tests/gl/ImageBytes.h"
#include "tests/gl/RenderTest.h"

namespace {

// Every GL name of each kind the renderer makes, among the first few thousand.
std::set<std::pair<char, GLuint>> liveGlNames() {
    std::set<std::pair<char, GLuint>> names;
    for (GLuint name = 1; name < 4096; ++name) {
        const std::pair<char, GLboolean> kinds[] = {
            {'t', glIsTexture(name)},     {'b', glIsBuffer(name)},
            {'a', glIsVertexArray(name)}, {'f', glIsFramebuffer(name)},
            {'p', glIsProgram(name)},     {'s', glIsShader(name)},
        };
        for (const auto& [kind, live] : kinds)
            if (live) names.insert({kind, name});
    }
    return names;
}

ShaderProgram* addProgram(Demo& demo, const std::string& fragmentSource) {
    return demo.shaders.push_back(
        new ShaderProgram("test.vert", passThroughVertex, "test.frag", fragmentSource));
}

// An image read by a ShaderToy program (which makes its own copy of it), a
// feedback effect and an effect drawn into its output for the played one.
LoadedDocument documentWithEverything(const std::vector<unsigned char>& png,
                                      MemoryBudget& memory) {
    LoadedDocument made;
    made.demo = std::make_unique<Demo>();
    Demo& demo = *made.demo;
    Texture* image = demo.textures.push_back(
        new Texture("resources\\image.png", new ByteBuffer(png.data(), uint32_t(png.size()))));
    ShaderProgram* channel = addProgram(
        demo, std::string(shaderToyHeader) +
                  "void mainImage(out vec4 f, in vec2 u) { f = texture(iChannel0, u / "
                  "iResolution.xy); }\n");
    ShaderProgram* mix = addProgram(
        demo, fragment("uniform sampler2D tex;\nuniform sampler2D tex1;\nuniform vec2 resolution;\n"
                       "void main() { vec2 p = gl_FragCoord.xy / resolution;\n"
                       "    colour = 0.5 * (texture(tex, p) + texture(tex1, p)); }\n"));
    Effect* read = demo.effects.push_back(new Effect("read", channel, image, nullptr, false));
    Effect* played = demo.effects.push_back(new Effect("played", mix, nullptr, read, true));
    demo.events.push_back(new Event("played", played, 0.0f, 100.0f));
    made.gl = std::make_unique<DocumentGl>(demo, memory);
    return made;
}

}  // namespace

TEST(SessionReplace, ManyReplacementsGiveBackTheBudgetAndEveryGlName) {
    const std::vector<unsigned char> png =
        encodeImage(8, 8, std::vector<Pixel>(64, Pixel{200, 100, 50, 255}), true);
    const auto namesBefore = liveGlNames();

    Session session;
    MemoryBudget& memory = session.memory();
    FrameState frame;
    frame.target = windowTarget();
    frame.inputs.beat = 1.0f;
    size_t budgetWithOne = 0;
    for (int n = 0; n < 20; ++n) {
        session.replace(documentWithEverything(png, memory));
        drawFrame(*session.gl(), frame);
        // What the frame loop does once the GUI is drawn.
        session.frameDrawn();
        if (n == 0) budgetWithOne = memory.used();
        ASSERT_EQ(memory.used(), budgetWithOne) << "after replacement " << n;
    }
    EXPECT_GT(budgetWithOne, rgbaBytes(8, 8)) << "the document held its image";

    session.replace(LoadedDocument{});
    EXPECT_GT(memory.used(), 0u) << "the old one waits for the frame";
    session.frameDrawn();
    EXPECT_EQ(memory.used(), 0u);
    EXPECT_EQ(liveGlNames(), namesBefore);
}
