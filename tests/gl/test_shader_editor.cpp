// The "Shader Editor" window driven like a user would, through a Dear ImGui
// context with no back-end over the gl tests' real context: typing rebuilds
// the selected program and the picture follows, a typo keeps the last good
// picture, "New", rename and "Save", "Load" with a missing file, the ShaderToy
// header on a real ShaderToy-style shader, another document loaded under the
// editor, an empty document, long texts or texts with a NUL, and a file
// changed on disk under typing not saved.
//
// Widgets are found by moving the mouse over the window until the GUI reports
// the one with the wanted label hovered; what the window shows is read from
// Dear ImGui's text log of a frame.
#include <gtest/gtest.h>
#include <SDL.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include "app/Playback.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/FileReload.h"
#include "editor/ShaderEditor.h"
#include "tests/SessionDocument.h"
#include "rules/ShaderText.h"
#include "tests/gl/GuiTest.h"
#include "tests/gl/RenderTest.h"
#include "tests/gl/WorkingDirectory.h"

namespace {
const char* const editorTitle = "Shader Editor";
const char* const renameTitle = "Edit fragment shader filename";
const ImVec2 nowhere(-1, -1);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A document of programs built from text, made current in place of the one
// before, which is destroyed; the editor windows hear of it as from a Load.
Demo* documentOf(const std::vector<std::string>& fragments) {
    LoadedDocument made;
    made.demo = std::make_unique<Demo>();
    for (size_t i = 0; i < fragments.size(); ++i)
        made.demo->shaders.push_back(new ShaderProgram(
            "resources\\default.vert", passThroughVertex,
            "resources\\p" + std::to_string(i) + ".frag", fragments[i]));
    made.gl = std::make_unique<DocumentGl>(*made.demo, testSession().memory());
    Demo* demo = made.demo.get();
    testSession().replace(std::move(made));
    testSession().frameDrawn();
    return demo;
}

// A document of one program held as text, whose files are in the (test's
// own) working directory: the vertex shader, and onDisk as its fragment file.
ShaderProgram* programWithFiles(const std::string& held, const std::string& onDisk) {
    std::ofstream("resources/default.vert") << passThroughVertex;
    std::ofstream("resources/p0.frag") << onDisk;
    return documentOf({held})->shaders[0];
}

// The one place the tests draw an effect, at the screen's middle.
Rgba drawnBy(Effect& effect, float beat = 0.0f) {
    renderEffect(*testSession().gl(), effect, frameAt(beat), RenderTarget::window());
    return opaque(readPixel(160, 90));
}

class ShaderEditorTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = testSession().exchange(LoadedDocument{});
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Home] = 10;
        io.KeyMap[ImGuiKey_End] = 11;
        io.KeyMap[ImGuiKey_Z] = 12;
        io.KeyMap[ImGuiKey_Y] = 13;
    }
    void TearDown() override {
        testSession().replace(std::move(previous_));
        testSession().frameDrawn();
    }

    // The window, and after it the undo keys, as the editor runs them.
    const std::function<void()> window = [this] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 480));
        ImGui::Begin(editorTitle);
        drawShaderEditor(testSession(), editor);
        ImGui::End();
        endUndoFrame(editor, testSession(), playback, textFieldHasKeyboard());
    };

    void frame() { gui.frame(window); }

    // The text the editor drew in one frame (labels, previews, the log),
    // without the window's title.
    std::string shownText() {
        std::string text;
        gui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(640, 480));
            ImGui::Begin(editorTitle);
            ImGui::LogToBuffer();
            drawShaderEditor(testSession(), editor);
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            ImGui::End();
        });
        return text;
    }

    // Scans the window (its top rows only, when maxHeight is given) for the
    // widget with this ID; nowhere when it is not drawn.
    ImVec2 locateId(const char* title, ImGuiID id, float maxHeight = 1e9f) {
        ImGuiWindow* target = ImGui::FindWindowByName(title);
        if (!target) return nowhere;
        const float top = target->Pos.y + target->TitleBarHeight() + 2;
        const float bottom = std::min(target->Pos.y + target->Size.y, top + maxHeight);
        for (float y = top; y < bottom; y += 6)
            for (float x = target->Pos.x + 3; x < target->Pos.x + target->Size.x; x += 6) {
                gui.moveMouse(ImVec2(x, y), window);
                if (GImGui->HoveredId == id) return ImVec2(x, y);
            }
        return nowhere;
    }
    ImVec2 locate(const char* title, const char* label, float maxHeight = 1e9f) {
        ImGuiWindow* target = ImGui::FindWindowByName(title);
        return target ? locateId(title, ImHashStr(label, 0, target->ID), maxHeight) : nowhere;
    }
    // The editor's buttons, checkbox and picker sit in its first two rows.
    ImVec2 control(const char* label) { return locate(editorTitle, label, 60); }

    void click(ImVec2 at) {
        ASSERT_GE(at.x, 0) << "widget not found";
        gui.click(at, window);
    }
    void press(const char* label) { click(control(label)); }
    // The rename dialog, settled where it will stay.
    void openRename() {
        press("Name");
        frame();  // a popup settles its size and place in its second frame
    }

    // Opens the picker and picks the row at index.
    void pick(int index) {
        press("Shader");
        frame();  // a popup settles its size and place in its second frame
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(popup, nullptr);
        const std::string& label = testSession().demo()->shaders[size_t(index)]->fragmentPath;
        const ImGuiID row =
            ImHashStr(label.c_str(), 0, ImHashData(&index, sizeof index, popup->ID));
        click(locateId("##Combo_00", row));
    }

    // Puts the text cursor in the source field, at the end of the text.
    void focusSource() {
        click(ImVec2(320, 460));
        gui.pressKey(ImGuiKey_End, window, true);
    }
    // Replaces the whole text of the field, as Ctrl+A and typing do.
    void replaceSource(const std::string& text) {
        focusSource();
        gui.pressKey(ImGuiKey_A, window, true);
        gui.type(text, window);
    }

    // Clicks where no widget is: the field lets go of the keyboard.
    void clickOutside() { gui.click(ImVec2(900, 600), window); }
    void ctrl(ImGuiKey key) { gui.pressKey(key, window, true); }

    GuiContext gui;
    Editor editor{testSession()};
    Playback playback;  // no track changes here; the undo needs one to hand

private:
    LoadedDocument previous_;
};

const std::string red = solidFragment(1, 0, 0);
const std::string green = solidFragment(0, 1, 0);
const std::string blue = solidFragment(0, 0, 1);
const Rgba redPixel{255, 0, 0, 255}, greenPixel{0, 255, 0, 255}, bluePixel{0, 0, 255, 255};

TEST_F(ShaderEditorTest, TypingRebuildsTheSelectedProgramAndTheEffectDrawsIt) {
    Demo* demo = documentOf({red, green});
    auto first = makeEffect(demo->shaders[0]);
    auto second = makeEffect(demo->shaders[1]);
    frame();
    pick(1);
    EXPECT_TRUE(near(drawnBy(*second), greenPixel));

    replaceSource(blue);
    EXPECT_EQ(demo->shaders[1]->fragmentSource, blue);
    EXPECT_EQ(testSession().gl()->program(*demo->shaders[1]).compileLog, "Compilation successful.");
    EXPECT_TRUE(near(drawnBy(*second), bluePixel)) << describe(readPixel(160, 90));
    EXPECT_EQ(demo->shaders[0]->fragmentSource, red);
    EXPECT_TRUE(near(drawnBy(*first), redPixel));
}

TEST_F(ShaderEditorTest, TypoShowsTheLogAndKeepsTheLastGoodPictureUntilTheNextGoodEdit) {
    Demo* demo = documentOf({red, green});
    ShaderProgram* program = demo->shaders[0];
    auto edited = makeEffect(program);
    auto other = makeEffect(demo->shaders[1]);
    frame();
    pick(0);

    replaceSource(fragment("void main() { colour = vec4(0.0, 0.0, 1.0, 1.0) }\n"));
    EXPECT_NE((*testSession().gl()).program(*program).compileLog.find("error"), std::string::npos) << (*testSession().gl()).program(*program).compileLog;
    EXPECT_NE(shownText().find((*testSession().gl()).program(*program).compileLog.substr(0, 20)), std::string::npos)
        << "the log is shown under Errors";
    drawnBy(*other);
    EXPECT_TRUE(near(drawnBy(*edited), redPixel)) << describe(readPixel(160, 90));

    replaceSource(blue);
    EXPECT_EQ((*testSession().gl()).program(*program).compileLog, "Compilation successful.");
    EXPECT_TRUE(near(drawnBy(*edited), bluePixel)) << describe(readPixel(160, 90));
}

// "New" starts from the built-in vertex shader and a template that links and
// draws a picture moving with the beat, saved under the paths the window
// shows; a second one gets a name of its own.
TEST_F(ShaderEditorTest, NewAppendsAProgramThatDrawsFromTheTemplateAndSelectsIt) {
    Demo* demo = documentOf({red});
    frame();
    pick(0);
    press("New");
    ASSERT_EQ(demo->shaders.size(), 2u);
    ShaderProgram* added = demo->shaders[1];
    EXPECT_EQ(added->fragmentPath, "resources\\untitled.frag");
    EXPECT_EQ(added->vertexPath, "resources\\default.vert");
    EXPECT_EQ(added->vertexSource, readFile("resources/default.vert"));
    EXPECT_EQ(added->fragmentSource, newFragmentTemplate);
    EXPECT_EQ(testSession().gl()->program(*added).compileLog, "Compilation successful.");
    EXPECT_TRUE(testSession().gl()->program(*added).linked());
    const std::string shown = shownText();
    EXPECT_NE(shown.find("resources\\default.vert (vertex), resources\\untitled.frag (fragment)"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("uniform float beat;"), std::string::npos) << "the field shows the template";

    auto effect = makeEffect(added);
    const Rgba onTheBeat = drawnBy(*effect, 4.0f), halfWay = drawnBy(*effect, 4.5f);
    EXPECT_GT(std::abs(onTheBeat.r - halfWay.r) + std::abs(onTheBeat.g - halfWay.g) +
                  std::abs(onTheBeat.b - halfWay.b),
              60)
        << describe(onTheBeat) << " " << describe(halfWay);
    EXPECT_EQ(demo->shaders[0]->fragmentSource, red);

    press("New");
    ASSERT_EQ(demo->shaders.size(), 3u);
    EXPECT_EQ(demo->shaders[2]->fragmentPath, "resources\\untitled2.frag");
}

// Without resources/ the program's own copy of the vertex shader is used,
// and one line says so.
TEST_F(ShaderEditorTest, NewWithoutResourcesUsesTheProgramsVertexShader) {
    const std::string vertex = readFile("resources/default.vert");
    TemporaryWorkingDirectory directory;
    std::filesystem::remove("resources");
    Demo* demo = documentOf({red});
    frame();
    pick(0);
    testing::internal::CaptureStdout();
    press("New");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "resources\\ does not hold default.vert: using the copy inside the program\n");
    ASSERT_EQ(demo->shaders.size(), 2u);
    EXPECT_EQ(demo->shaders[1]->vertexSource, vertex);
    EXPECT_TRUE(testSession().gl()->program(*demo->shaders[1]).linked());
}

TEST_F(ShaderEditorTest, RenameThenSaveWritesTheFragmentSourceUnderTheNewName) {
    TemporaryWorkingDirectory directory;
    std::ofstream("resources/default.vert") << "// stale\n";
    Demo* demo = documentOf({red});
    ShaderProgram* program = demo->shaders[0];
    frame();
    pick(0);

    // Cancel keeps the path but remembers the typed text for the next opening.
    openRename();
    click(locate(renameTitle, "Filename"));
    gui.pressKey(ImGuiKey_A, window, true);
    gui.type("resources\\typed.frag", window);
    click(locate(renameTitle, "Cancel"));
    EXPECT_EQ(program->fragmentPath, "resources\\p0.frag");
    openRename();
    click(locate(renameTitle, "OK"));
    EXPECT_EQ(program->fragmentPath, "resources\\typed.frag");

    // OK emptied the field: the next opening starts from the current path.
    openRename();
    click(locate(renameTitle, "Filename"));
    gui.pressKey(ImGuiKey_End, window, true);
    gui.pressKey(ImGuiKey_Backspace, window);
    gui.pressKey(ImGuiKey_Backspace, window);
    gui.pressKey(ImGuiKey_Backspace, window);
    gui.pressKey(ImGuiKey_Backspace, window);
    gui.type("vert.frag", window);
    click(locate(renameTitle, "OK"));
    ASSERT_EQ(program->fragmentPath, "resources\\typed.vert.frag");
    EXPECT_NE(shownText().find("resources\\typed.vert.frag"), std::string::npos);

    // A name longer than the 254 characters of a fixed field is kept whole.
    const std::string longPath = "resources\\" + std::string(300, 'n') + ".frag";
    openRename();
    click(locate(renameTitle, "Filename"));
    gui.pressKey(ImGuiKey_A, window, true);
    gui.type(longPath, window);
    gui.pressKey(ImGuiKey_End, window);
    gui.type("x", window);
    click(locate(renameTitle, "OK"));
    EXPECT_EQ(program->fragmentPath, longPath + "x");
    openRename();  // filled from the path, whole
    click(locate(renameTitle, "Filename"));
    gui.pressKey(ImGuiKey_End, window);
    gui.type("y", window);
    click(locate(renameTitle, "OK"));
    EXPECT_EQ(program->fragmentPath, longPath + "xy");
    openRename();
    click(locate(renameTitle, "Filename"));
    gui.pressKey(ImGuiKey_A, window, true);
    gui.type("resources\\typed.vert.frag", window);
    click(locate(renameTitle, "OK"));
    ASSERT_EQ(program->fragmentPath, "resources\\typed.vert.frag");

    press("Save");
    EXPECT_EQ(readFile("resources/typed.vert.frag"), red);
    EXPECT_EQ(readFile("resources/default.vert"), passThroughVertex);
    EXPECT_FALSE(std::filesystem::exists("resources/p0.frag"));
    EXPECT_FALSE(std::filesystem::exists("resources/typed.frag"));
}

TEST_F(ShaderEditorTest, SaveOfAPathOutsideResourcesWritesNothingAndSaysWhy) {
    TemporaryWorkingDirectory directory;
    std::filesystem::create_directory("scripts");
    std::ofstream("scripts/build") << "#!/bin/sh\n";
    Demo* demo = documentOf({red});
    demo->shaders[0]->vertexPath = "scripts\\build";
    frame();
    pick(0);
    testing::internal::CaptureStdout();
    press("Save");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile("scripts/build"), "#!/bin/sh\n");
    EXPECT_FALSE(std::filesystem::exists("resources/p0.frag"));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(shownText().find(out.substr(0, out.size() - 1)), std::string::npos) << out;
}

TEST_F(ShaderEditorTest, LoadRefillsTheTextAndCompilesWithoutReplacingThePicture) {
    TemporaryWorkingDirectory directory;
    ShaderProgram* program = programWithFiles(red, green);
    auto effect = makeEffect(program);
    frame();
    pick(0);

    press("Load");
    EXPECT_EQ(program->fragmentSource, green);
    EXPECT_TRUE(near(drawnBy(*effect), redPixel)) << "compiled, not linked";
    focusSource();
    gui.type("\n", window);
    EXPECT_EQ(program->fragmentSource, green + "\n");
    EXPECT_TRUE(near(drawnBy(*effect), greenPixel)) << describe(readPixel(160, 90));

    // A file that cannot be read keeps the text, and the panel says why.
    std::filesystem::remove("resources/p0.frag");
    press("Load");
    EXPECT_EQ(program->fragmentSource, green + "\n");
    const std::string shown = shownText();
    EXPECT_NE(shown.find("Cannot read file resources\\p0.frag"), std::string::npos) << shown;
    focusSource();
    gui.type(" ", window);
    EXPECT_EQ(program->fragmentSource, green + "\n ");
}

// The program's file changes on disk while the field holds typing not saved:
// the text stays, the window offers the file, and each answer does what it says.
TEST_F(ShaderEditorTest, AFileChangedOnDiskUnderTypingIsOfferedAndTakenOnlyWhenAsked) {
    TemporaryWorkingDirectory directory;
    ShaderProgram* program = programWithFiles(red, red);
    auto effect = makeEffect(program);
    FileReload reload(testSession(), editor);
    const auto followFor = [&](int ms) {
        for (const uint32_t start = SDL_GetTicks(); SDL_GetTicks() - start < uint32_t(ms);) {
            reload.poll(SDL_GetTicks());
            frame();
            SDL_Delay(4);
        }
    };
    const auto onDisk = [&](const std::string& source) {
        std::ofstream("resources/p0.frag") << source;
        followFor(300);
    };
    const std::string offer = "Changed on disk:";
    frame();
    pick(0);
    followFor(20);
    replaceSource(blue);
    clickOutside();

    onDisk(green);
    EXPECT_EQ(program->fragmentSource, blue);
    EXPECT_TRUE(near(drawnBy(*effect), bluePixel));
    EXPECT_NE(shownText().find(offer), std::string::npos);
    click(locate(editorTitle, "Keep my text"));
    EXPECT_EQ(shownText().find(offer), std::string::npos);
    EXPECT_EQ(program->fragmentSource, blue);

    onDisk(red);
    EXPECT_NE(shownText().find(offer), std::string::npos);
    click(locate(editorTitle, "Take the file"));
    EXPECT_EQ(program->fragmentSource, red);
    EXPECT_TRUE(near(drawnBy(*effect), redPixel));
    EXPECT_EQ(shownText().find(offer), std::string::npos);
    EXPECT_NE(shownText().find("vec4(1.000000, 0.000000, 0.000000"), std::string::npos);

    // Taken, the program holds no typing: the next save on disk comes in by itself.
    onDisk(green);
    EXPECT_EQ(program->fragmentSource, green);
    EXPECT_TRUE(near(drawnBy(*effect), greenPixel));
}

TEST_F(ShaderEditorTest, ShaderToyHeaderLetsAShaderToyShaderDrawWithItsChannels) {
    const std::string shaderToy =
        "void mainImage(out vec4 O, in vec2 I) {\n"
        "    vec2 uv = I / iResolution.xy;\n"
        "    vec4 a = texture(iChannel0, uv);\n"
        "    vec4 b = texture(iChannel1, uv);\n"
        "    O = vec4(a.r * uv.x, b.g, beat / 10.0, 1.0);\n"
        "}\n";
    Demo* demo = documentOf({shaderToy, "x"});
    ShaderProgram* program = demo->shaders[0];
    // Solid images as an image texture stores them: alpha, blue, green, red.
    const GLuint redImage = solidTexture(Rgba{255, 0, 0, 255});
    const GLuint greenImage = solidTexture(Rgba{255, 0, 255, 0});
    Effect effect("shadertoy", program, nullptr, nullptr, false);
    effect.textureInputs = {TextureInput::bare(redImage), TextureInput::bare(greenImage)};
    frame();

    // With "Auto recompile" the header rebuilds at once; a second press
    // leaves the text alone.
    pick(1);
    const std::string before = testSession().gl()->program(*demo->shaders[1]).compileLog;
    press("Add ShaderToy header");
    EXPECT_NE(testSession().gl()->program(*demo->shaders[1]).compileLog, before) << "rebuilt: the error moved down a line";
    press("Add ShaderToy header");
    EXPECT_EQ(demo->shaders[1]->fragmentSource, std::string(shaderToyHeader) + "x");

    // Without it, nothing is built until "Compile".
    pick(0);
    press("Auto recompile");
    press("Add ShaderToy header");
    EXPECT_EQ(program->fragmentSource, shaderToyHeader + shaderToy);
    EXPECT_FALSE(testSession().gl()->program(*program).linked());
    press("Compile");
    press("Auto recompile");
    EXPECT_EQ((*testSession().gl()).program(*program).compileLog, "Compilation successful.");
    ASSERT_TRUE((*testSession().gl()).program(*program).linked());

    drawnBy(effect, 5.0f);
    const Rgba at80 = opaque(readPixel(80, 90));
    const Rgba at240 = opaque(readPixel(240, 90));
    EXPECT_TRUE(near(at80, Rgba{64, 255, 128, 255}, 3)) << describe(at80);
    EXPECT_TRUE(near(at240, Rgba{192, 255, 128, 255}, 3)) << describe(at240);
    deleteTexture(redImage);
    deleteTexture(greenImage);
}

TEST_F(ShaderEditorTest, KeystrokeAfterAnotherDocumentLoadsReachesOnlyTheNewDocument) {
    Demo* before = documentOf({red, green});
    frame();
    pick(1);
    replaceSource(blue);
    ASSERT_EQ(before->shaders[1]->fragmentSource, blue);

    // Loaded while the field still has the keyboard, with fewer programs:
    // the field lets go of it, so the next keystroke lands nowhere, and
    // typing resumes in the new document's text.
    const std::string newText = solidFragment(1, 1, 0);
    Demo* after = documentOf({newText});
    auto effect = makeEffect(after->shaders[0]);
    frame();
    gui.type("\n", window);
    EXPECT_EQ(after->shaders[0]->fragmentSource, newText);
    focusSource();
    gui.type("\n", window);
    EXPECT_EQ(after->shaders[0]->fragmentSource, newText + "\n");
    EXPECT_TRUE(near(drawnBy(*effect), Rgba{255, 255, 0, 255})) << describe(readPixel(160, 90));
}

// Typing is an undo step like any edit, one per burst: after the header and
// a typed line, Ctrl+Z outside the field takes back the line, Ctrl+Y puts it
// back, the next Ctrl+Z takes back the header. While the field has the
// keyboard Ctrl+Z is its own, and it never applies what it remembers of a
// text that an undo from outside has since replaced.
TEST_F(ShaderEditorTest, TypingIsAnUndoStepAndTheFieldNeverDisagreesWithTheDocument) {
    Demo* demo = documentOf({red});
    const std::string& source = demo->shaders[0]->fragmentSource;
    frame();
    press("Add ShaderToy header");
    const std::string withHeader = shaderToyHeader + red;
    ASSERT_EQ(source, withHeader);
    focusSource();
    gui.type("// one line\n", window);
    gui.type("// in a later frame\n", window);
    const std::string typed = withHeader + "// one line\n// in a later frame\n";
    ASSERT_EQ(source, typed);
    clickOutside();

    ctrl(ImGuiKey_Z);
    EXPECT_EQ(source, withHeader) << "the whole burst in one step";
    ctrl(ImGuiKey_Y);
    EXPECT_EQ(source, typed);
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(source, withHeader);
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(source, red) << "then the header";
    ctrl(ImGuiKey_Y);
    ctrl(ImGuiKey_Y);
    ASSERT_EQ(source, typed);

    // In the field, Ctrl+Z is the field's: it knows nothing of the text the
    // redo put in, and the editor's history stays as it is.
    focusSource();
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(source, typed);
    gui.type("x", window);
    EXPECT_EQ(source, typed + "x") << "typed at the end of the document's text";
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(source, typed) << "the field's own undo, recorded like typing";
    clickOutside();
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(source, withHeader) << "the x and its undo left no step";

    // An undo from outside, then the field's own: the field starts afresh
    // from the document's text instead of cutting it.
    focusSource();
    ctrl(ImGuiKey_Z);
    gui.type("!", window);
    EXPECT_EQ(source, withHeader + "!");
}

TEST_F(ShaderEditorTest, EmptyDocumentShowsOnlyNew) {
    Demo* demo = documentOf({});
    const std::string shown = shownText();
    EXPECT_NE(shown.find("no shader programs"), std::string::npos) << shown;
    EXPECT_NE(shown.find("New"), std::string::npos) << shown;
    for (const char* absent : {"Shader", "Name", "Auto recompile", "Load", "Save", "Errors"})
        EXPECT_EQ(shown.find(absent), std::string::npos) << absent << " in " << shown;

    click(locate(editorTitle, "New", 60));
    ASSERT_EQ(demo->shaders.size(), 1u);
    EXPECT_NE(shownText().find("resources\\untitled.frag"), std::string::npos);
}

// The field grows with its text: an edit at the end of a source far past any
// fixed buffer keeps all of it, and Save writes all of it. A NUL byte cannot
// be shown by the field: that source is read-only, says why, and stays whole
// through keystrokes, the ShaderToy header and Save.
TEST_F(ShaderEditorTest, LongSourcesStayWholeAndASourceWithNulIsReadOnly) {
    TemporaryWorkingDirectory directory;
    std::string longText;
    while (longText.size() < 450000) longText += "// a comment line of the long text\n";
    const std::string withNul("abc\0def", 7);
    Demo* demo = documentOf({longText, withNul});
    frame();
    pick(0);
    focusSource();
    gui.type("x", window);
    EXPECT_EQ(demo->shaders[0]->fragmentSource, longText + "x");
    gui.pressKey(ImGuiKey_Backspace, window);
    gui.pressKey(ImGuiKey_Backspace, window);
    EXPECT_EQ(demo->shaders[0]->fragmentSource, longText.substr(0, longText.size() - 1));
    press("Save");
    EXPECT_EQ(readFile("resources/p0.frag"), longText.substr(0, longText.size() - 1));

    pick(1);
    EXPECT_NE(shownText().find("Read-only: this source holds a NUL byte"), std::string::npos);
    click(ImVec2(320, 460));
    gui.type("x", window);
    gui.pressKey(ImGuiKey_Backspace, window);
    EXPECT_EQ(demo->shaders[1]->fragmentSource, withNul);
    press("Add ShaderToy header");
    EXPECT_EQ(demo->shaders[1]->fragmentSource, shaderToyHeader + withNul);
    press("Save");
    EXPECT_EQ(readFile("resources/p1.frag"), shaderToyHeader + withNul);

    // Back on a readable program the field edits again.
    pick(0);
    EXPECT_EQ(shownText().find("Read-only"), std::string::npos);
    focusSource();
    gui.type("y", window);
    EXPECT_EQ(demo->shaders[0]->fragmentSource, longText.substr(0, longText.size() - 1) + "y");
}
}  // namespace
