// Files changed on disk while the program runs, taken into the document by
// the real watcher and reload: a table of the ways a shader file changes and
// whether exactly one reload (one undo step, one rebuild) follows; the
// program's own Save taken for its own; typing not yet saved kept and the
// file offered; a broken source showing its log over the last good picture;
// an image replaced on disk, undone, and one that fails refused
// (by its header when decoding it would not fit the memory budget).
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/stat.h>
#include <utime.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include "app/Playback.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/FileReload.h"
#include "editor/ShaderEditor.h"
#include "editor/UndoSteps.h"
#include "tests/SessionDocument.h"
#include "tests/TextLines.h"
#include "tests/gl/ImageBytes.h"
#include "tests/gl/RenderTest.h"
#include "tests/gl/WorkingDirectory.h"

namespace {

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string red = solidFragment(1, 0, 0), green = solidFragment(0, 1, 0);
const Rgba redPixel{255, 0, 0, 255}, greenPixel{0, 255, 0, 255}, bluePixel{0, 0, 255, 255};

class FileReloadTest : public testing::Test {
protected:
    void SetUp() override {
        put("resources/default.vert", passThroughVertex);
        put("resources/hot.frag", red);
        LoadedDocument made;
        made.demo = std::make_unique<Demo>();
        program = made.demo->shaders.push_back(
            new ShaderProgram("resources\\default.vert", "resources\\hot.frag"));
        made.gl = std::make_unique<DocumentGl>(*made.demo, session.memory());
        demo = made.demo.get();
        session.replace(std::move(made));
        effect = makeEffect(program);
        // Following from here on, as from the first frame of the program.
        reload.poll(SDL_GetTicks());
    }
    void TearDown() override {
        effect.reset();
        session.replace(LoadedDocument{});
        session.frameDrawn();
    }

    // Runs the watcher as the frame loop does, for ms.
    void pollFor(int ms) {
        const uint32_t start = SDL_GetTicks();
        while (SDL_GetTicks() - start < uint32_t(ms)) {
            reload.poll(SDL_GetTicks());
            SDL_Delay(4);
        }
    }
    size_t steps() { return editor.forDocument().edits.history.undoCount(); }
    Rgba drawn() {
        renderEffect(*session.gl(), *effect, frameAt(), RenderTarget::window());
        return opaque(readPixel(160, 90));
    }
    const std::string& log() { return session.gl()->program(*program).compileLog; }

    TemporaryWorkingDirectory directory;
    // The test's own, as the player owns one: its budget counts nothing of
    // another test's.
    Session session;
    Demo* demo = nullptr;
    ShaderProgram* program = nullptr;
    std::unique_ptr<Effect> effect;
    Editor editor{session};
    FileReload reload{session, editor};
    Playback playback;
};

TEST_F(FileReloadTest, EachWayAShaderFileChangesGivesOneReloadOrNone) {
    const std::string file = "resources/hot.frag";
    FILE* open = nullptr;
    struct Case {
        const char* what;
        std::function<void()> change;
        const std::string& shown;
        size_t reloads;
    };
    const Case cases[] = {
        {"written in place", [&] { put(file, green); }, green, 1},
        {"written in two pieces with a pause",
         [&] {
             open = std::fopen(file.c_str(), "wb");
             std::fputs(red.substr(0, 20).c_str(), open);
             std::fflush(open);
             pollFor(150);
             std::fputs(red.substr(20).c_str(), open);
             std::fclose(open);
         },
         red, 1},
        {"replaced by rename",
         [&] {
             put(file + ".swp", green);
             std::filesystem::rename(file + ".swp", file);
         },
         green, 1},
        {"deleted, then created",
         [&] {
             std::filesystem::remove(file);
             put(file, red);
         },
         red, 1},
        {"written again with the same bytes", [&] { put(file, red); }, red, 0},
        {"touched", [&] { utime(file.c_str(), nullptr); }, red, 0},
    };
    ASSERT_TRUE(near(drawn(), redPixel));
    for (const Case& c : cases) {
        const size_t before = steps();
        c.change();
        pollFor(300);
        EXPECT_EQ(steps() - before, c.reloads) << c.what;
        EXPECT_EQ(program->fragmentSource, c.shown) << c.what;
        EXPECT_TRUE(near(drawn(), c.shown == red ? redPixel : greenPixel))
            << c.what << ": " << describe(readPixel(160, 90));
    }
    // A reload is an edit like any other: undone, the picture goes back.
    undoEdit(editor, session, playback);
    EXPECT_EQ(program->fragmentSource, green);
    EXPECT_TRUE(near(drawn(), greenPixel));
}

TEST_F(FileReloadTest, OwnSaveIsNotReloadedEvenWhenTypingFollowsAtOnce) {
    ShaderEditorPicks& picks = editor.forDocument().shaderEditor;
    program->fragmentSource = green;
    picks.typed.insert(program);
    saveProgramFiles(editor, *program);
    // Typed on before the write has settled: the text stays, with no offer.
    const std::string typedOn = solidFragment(0, 0, 1);
    program->fragmentSource = typedOn;
    picks.typed.insert(program);
    const size_t before = steps();
    pollFor(300);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(program->fragmentSource, typedOn);
    EXPECT_TRUE(picks.changedOnDisk.empty());
}

TEST_F(FileReloadTest, TypingNotSavedIsKeptAndTheFileOfferedUntilTaken) {
    ShaderEditorPicks& picks = editor.forDocument().shaderEditor;
    const std::string typed = solidFragment(0, 0, 1);
    program->fragmentSource = typed;
    session.gl()->rebuild(*program);
    picks.typed.insert(program);
    put("resources/hot.frag", green);
    pollFor(300);
    EXPECT_EQ(program->fragmentSource, typed);
    EXPECT_TRUE(near(drawn(), bluePixel));
    EXPECT_EQ(picks.changedOnDisk.count(program), 1u);
    EXPECT_NE(editor.status.text.find("resources\\hot.frag changed on disk"), std::string::npos)
        << editor.status.text;

    loadProgramFiles(editor, *session.gl(), *program, LoadBuild::Rebuild);
    EXPECT_EQ(program->fragmentSource, green);
    EXPECT_TRUE(near(drawn(), greenPixel));
    EXPECT_TRUE(picks.changedOnDisk.empty());
    // Not typed any more: the next change on disk comes in by itself.
    put("resources/hot.frag", red);
    pollFor(300);
    EXPECT_TRUE(near(drawn(), redPixel));
}

TEST_F(FileReloadTest, ABrokenSourceShowsItsLogAndKeepsTheLastGoodPicture) {
    put("resources/hot.frag", fragment("void main() { colour = vec4(1.0) + oops; }\n"));
    testing::internal::CaptureStdout();
    pollFor(300);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("oops"), std::string::npos) << out;
    EXPECT_NE(log().find("oops"), std::string::npos) << log();
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(near(drawn(), redPixel));
    put("resources/hot.frag", green);
    pollFor(300);
    EXPECT_EQ(log(), "Compilation successful.");
    EXPECT_TRUE(near(drawn(), greenPixel));
}

TEST_F(FileReloadTest, TheFilesFollowedFollowTheDocument) {
    // A rename: the old name is no longer the program's file.
    program->fragmentPath = "resources\\renamed.frag";
    put("resources/renamed.frag", red);
    recordEdit(editor, fieldChange(program->fragmentPath, std::string("resources\\hot.frag")));
    pollFor(20);
    put("resources/hot.frag", green);
    pollFor(300);
    EXPECT_EQ(program->fragmentSource, red);
    put("resources/renamed.frag", green);
    pollFor(300);
    EXPECT_EQ(program->fragmentSource, green);
}

std::string imageOf(Pixel colour) {
    const std::vector<unsigned char> png = encodeImage(4, 4, std::vector<Pixel>(16, colour), true);
    return std::string(png.begin(), png.end());
}

TEST_F(FileReloadTest, AnImageReplacedOnDiskChangesWhatTheEffectSamples) {
    put("resources/pic.png", imageOf({255, 0, 0, 255}));
    Texture* texture = demo->textures.push_back(new Texture("resources\\pic.png"));
    // Images read as .abgr in this engine's shaders.
    auto sampler = makeProgram(fragment(
        "uniform sampler2D tex;\n"
        "void main() { colour = vec4(texture(tex, vec2(0.5)).abgr.rgb, 1.0); }\n"));
    auto sampling = makeEffect(sampler.get());
    sampling->textureInputs = {TextureInput::of(texture)};
    DocumentGl& gl = *session.gl();
    const uint32_t name = gl.texture(*texture).id;
    recordEdit(editor, std::make_unique<Added<Texture>>(demo->textures, texture));
    pollFor(20);  // the next frame follows the new texture's file
    const size_t before = steps();
    const auto sampled = [&] {
        renderEffect(gl, *sampling, frameAt(), RenderTarget::window());
        return opaque(readPixel(160, 90));
    };
    ASSERT_TRUE(near(sampled(), redPixel));

    put("resources/pic.png.part", imageOf({0, 0, 255, 255}));
    std::filesystem::rename("resources/pic.png.part", "resources/pic.png");
    pollFor(300);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(near(sampled(), bluePixel)) << describe(readPixel(160, 90));
    // The new picture was given to GL in a texture of its own.
    EXPECT_NE(gl.texture(*texture).id, name);

    // Bytes that are no image, and an image too large for GL: one line each,
    // and the picture stays.
    const std::vector<unsigned char> huge = pngClaiming(40000, 40000);
    for (const std::string& bad :
         {std::string("not an image"), std::string(huge.begin(), huge.end())}) {
        testing::internal::CaptureStdout();
        put("resources/pic.png", bad);
        pollFor(300);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Not reloading image resources\\pic.png: "), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(steps(), before + 1);
        EXPECT_TRUE(near(sampled(), bluePixel));
    }

    undoEdit(editor, session, playback);
    EXPECT_TRUE(near(sampled(), redPixel));
    redoEdit(editor, session, playback);
    EXPECT_TRUE(near(sampled(), bluePixel));
}

// Decoding takes the decoder's picture and its copy in the texture layout at
// once: an image whose header declares more than what is left of the budget
// can take is refused by that header, in one line, before it is decoded.
TEST_F(FileReloadTest, AnImageWhoseDecodingWouldNotFitIsRefusedByItsHeader) {
    put("resources/pic.png", imageOf({255, 0, 0, 255}));
    Texture* texture = demo->textures.push_back(new Texture("resources\\pic.png"));
    session.gl()->texture(*texture);
    recordEdit(editor, std::make_unique<Added<Texture>>(demo->textures, texture));
    pollFor(20);
    const size_t before = steps();
    // 2048 x 2048 takes 16 MiB as a texture, 32 MiB while it decodes.
    const size_t room = size_t(24) << 20;
    const size_t taken = session.memory().available() - room;
    ASSERT_TRUE(session.memory().reserve(taken));
    testing::internal::CaptureStdout();
    const std::vector<unsigned char> claiming = pngClaiming(2048, 2048);
    put("resources/pic.png", std::string(claiming.begin(), claiming.end()));
    pollFor(300);
    const std::string out = testing::internal::GetCapturedStdout();
    session.memory().release(taken);
    EXPECT_EQ(countLines(out, "Not reloading image resources\\pic.png: it declares 2048 x 2048 "
                              "pixels, whose decoding takes 32 MiB, more than the "),
              1u)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(texture->width, 4);
}

}  // namespace
