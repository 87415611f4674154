// The built-in production against a real context: its programs build (from
// resources/ when it holds them, else from the copies inside the program), its
// cards are the first textures, and its game-of-life chain evolves.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include "app/Builtin.h"
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "tests/TextLines.h"
#include "tests/gl/RenderTest.h"
#include "tests/gl/WorkingDirectory.h"

namespace {
bool linked(const ShaderProgram* program) {
    GLint status = GL_FALSE;
    glGetProgramiv((*builtinGl).program(*program).program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

std::string sourceTreeFile(const std::string& name) {
    std::ifstream in(std::string(TARVIK_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string fileName(const std::string& storedPath) {
    return storedPath.substr(storedPath.rfind('\\') + 1);
}

// The production built in the working directory, with what it printed.
std::unique_ptr<Demo> buildPrinting(std::string* out) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Demo> demo = buildBuiltinProduction();
    *out = testing::internal::GetCapturedStdout();
    return demo;
}

GLint levelSize(uint32_t texture, GLenum which) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}
}  // namespace

TEST(Builtin, StructureOfTheProduction) {
    ASSERT_NE(builtinDemo, nullptr);
    ASSERT_EQ(builtinDemo->shaders.size(), 8u);
    ASSERT_EQ(builtinDemo->effects.size(), 9u);
    ASSERT_EQ(builtinDemo->events.size(), 7u);
    // The cards, by the names a saved production stores them under.
    ASSERT_EQ(builtinDemo->textures.size(), 2u);
    EXPECT_EQ(builtinDemo->textures[0]->name, "resources\\intro.png");
    EXPECT_EQ(builtinDemo->textures[1]->name, "resources\\outro.png");
    EXPECT_EQ(builtinDemo->music, nullptr);
    const char* names[] = {"intro", "bol",      "scroller",  "stars",   "fancy",
                           "outro", "gol_back", "gol_front", "gol_post"};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(builtinDemo->effects[i]->name, names[i]);
    const std::vector<Effect*> fx = builtinDemo->effects.pointers();
    EXPECT_EQ(fx[0]->textureInputs,
              std::list<TextureInput>{TextureInput::of(builtinDemo->textures[0])});
    EXPECT_EQ(fx[5]->textureInputs,
              std::list<TextureInput>{TextureInput::of(builtinDemo->textures[1])});
    EXPECT_EQ(fx[0]->shader, builtinDemo->shaders[7]);
    EXPECT_EQ(fx[5]->shader, builtinDemo->shaders[7]);
    EXPECT_TRUE(fx[6]->feedback);
    EXPECT_EQ(fx[7]->effectInputs, std::list<Effect*>{fx[6]});
    EXPECT_EQ(fx[8]->effectInputs, std::list<Effect*>{fx[7]});
    EXPECT_EQ(builtinDemo->events[5]->name, "game_of_life");
    EXPECT_EQ(builtinDemo->events[5]->effect, fx[8]);
}

TEST(Builtin, EveryProgramCompilesAndLinks) {
    for (const ShaderProgram* program : builtinDemo->shaders) {
        EXPECT_TRUE(linked(program)) << program->fragmentPath << ": " << (*builtinGl).program(*program).compileLog;
        // Only an empty log or warnings are acceptable for shipped shaders.
        std::string log = (*builtinGl).program(*program).compileLog;
        std::transform(log.begin(), log.end(), log.begin(), ::tolower);
        EXPECT_EQ(log.find("error"), std::string::npos) << program->fragmentPath << ": " << log;
        EXPECT_EQ(program->vertexPath, "resources\\default.vert");
    }
}

TEST(Builtin, CardsAreTheFirstTexturesAndFullSize) {
    const uint32_t intro = builtinGl->texture(*builtinDemo->textures[0]).id;
    const uint32_t outro = builtinGl->texture(*builtinDemo->textures[1]).id;
    EXPECT_EQ(intro, 1u);
    EXPECT_EQ(outro, 2u);
    for (uint32_t card : {intro, outro}) {
        EXPECT_EQ(levelSize(card, GL_TEXTURE_WIDTH), 1920);
        EXPECT_EQ(levelSize(card, GL_TEXTURE_HEIGHT), 1080);
    }
}

// Start-up decodes the cards on worker threads; the textures must be the ones
// the serial decode (the fixture's) makes, charged the same.
TEST(Builtin, CardsDecodedOnWorkersEqualTheSerialDecode) {
    const std::unique_ptr<Demo> demo = buildBuiltinProduction();
    BuiltinCards cards;
    MemoryBudget memory(testMemoryLimit);
    cards.start(memory.limit());
    {
        DocumentGl ahead(*demo, memory, cards.take(), MakeGl::AtFirstUse);
        EXPECT_EQ(memory.used(), 2 * rgbaBytes(1920, 1080));
        for (size_t n = 0; n < 2; ++n) {
            Texture& serial = *builtinDemo->textures[n];
            Texture& threaded = *demo->textures[n];
            const uint32_t serialId = builtinGl->texture(serial).id;
            const uint32_t threadedId = ahead.texture(threaded).id;
            ASSERT_NE(threadedId, 0u);
            EXPECT_EQ(threaded.width, 1920);
            EXPECT_EQ(threaded.height, 1080);
            EXPECT_TRUE(texels(threadedId, 1920, 1080) == texels(serialId, 1920, 1080))
                << threaded.name;
        }
    }
    EXPECT_EQ(memory.used(), 0u);
    // Taken once: a second take has nothing, and a DocumentGl given nothing
    // decodes the cards itself.
    EXPECT_TRUE(cards.take().empty());
}

// The workers check each card against the limit they were started with,
// never against a budget of their own: a card past it is left to the GL
// thread, which refuses it.
TEST(Builtin, CardsPastTheLimitTheWorkersWereGivenAreNotDecodedAhead) {
    BuiltinCards cards;
    cards.start(rgbaBytes(1920, 1080) - 1);
    const std::vector<DecodedImage> images = cards.take();
    ASSERT_EQ(images.size(), 2u);
    for (const DecodedImage& image : images) EXPECT_TRUE(image.empty());
}

TEST(Builtin, EffectAtOverTheTimeline) {
    const struct {
        float beat;
        const char* effect;
    } cases[] = {{-0.5f, nullptr}, {-0.001f, nullptr},  {0.0f, "intro"},  {15.99f, "intro"},
                 {16.0f, "bol"},   {300.0f, "fancy"},   {416.0f, "gol_post"},
                 {527.9f, "outro"}, {528.0f, nullptr}};
    for (const auto& c : cases) {
        const Effect* effect = builtinDemo->effectAt(c.beat);
        if (!c.effect)
            EXPECT_EQ(effect, nullptr) << c.beat;
        else
            EXPECT_TRUE(effect && effect->name == c.effect) << c.beat;
    }
}

TEST(Builtin, GameOfLifeChainEvolves) {
    Effect* post = builtinDemo->effects[8];
    std::vector<std::vector<uint8_t>> frames;
    for (int frame = 0; frame < 6; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        renderEffect(*builtinGl, *post, frameAt(420.0f + frame * 0.02f), RenderTarget::window());
        frames.push_back(readBackBuffer());
    }
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i << " equals the one before";
        std::set<uint32_t> colours;
        for (size_t p = 0; p < frames[i].size(); p += 4 * 97) {
            colours.insert(uint32_t(frames[i][p]) << 16 | frames[i][p + 1] << 8 |
                           frames[i][p + 2]);
        }
        EXPECT_GT(colours.size(), 1u) << "frame " << i << " is uniform";
    }
}

// Started where resources/ is missing or lacks some files, the production
// takes those sources from the program (as the source tree held them) and
// says so on one line; the files that are there win.
TEST(Builtin, ShadersMissingFromResourcesComeFromTheProgram) {
    TemporaryWorkingDirectory directory;
    std::filesystem::remove("resources");
    std::string out;
    std::unique_ptr<Demo> demo = buildPrinting(&out);
    EXPECT_EQ(out,
              "resources\\ does not hold the built-in production's shaders: using the copies "
              "inside the program\n");
    DocumentGl gl(testMemory());
    for (const ShaderProgram* program : demo->shaders) {
        EXPECT_EQ(program->vertexSource, sourceTreeFile("default.vert"));
        EXPECT_EQ(program->fragmentSource, sourceTreeFile(fileName(program->fragmentPath)))
            << program->fragmentPath;
        EXPECT_TRUE(gl.program(*program).linked()) << gl.program(*program).compileLog;
    }

    // An edited bol.frag is used; a missing stars.frag comes from the program.
    std::filesystem::copy(std::string(TARVIK_SOURCE_DIR) + "/resources", "resources");
    std::filesystem::remove("resources/stars.frag");
    const std::string edited = sourceTreeFile("bol.frag") + "// edited\n";
    std::ofstream("resources/bol.frag", std::ios::binary) << edited;
    demo = buildPrinting(&out);
    EXPECT_EQ(countLines(out, "resources\\"), 1u) << out;
    EXPECT_NE(out.find("resources\\ does not hold stars.frag: using the copy inside the program\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(countLines(out, "Cannot read"), 0u) << out;
    EXPECT_EQ(demo->shaders[0]->fragmentPath, "resources\\bol.frag");
    EXPECT_EQ(demo->shaders[0]->fragmentSource, edited);
    EXPECT_EQ(demo->shaders[2]->fragmentSource, sourceTreeFile("stars.frag"));
}
