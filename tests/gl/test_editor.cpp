// The editor's main window in a Dear ImGui context with no back-end, over the
// real GL context (the viewport renders and Load builds GL objects): which
// windows show, switches (in the row and the View menu) and close boxes, the viewport's picture, Save and
// Load with their status line, Space and the play/pause button, the beat
// slider's seeks, the end beat field with "End at the last event", the
// tempo fields and Tap, file taken whole however long and the music button's
// label.
//
// Widgets are found by the layout of the main window, placed at a fixed spot:
// the default font is 7 pixels per character, a frame is 19 high, items are
// 8 apart across and 4 down, the window padding is 8.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include "app/Playback.h"
#include "app/PlayerFrame.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "render/DocumentBuild.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/FileActions.h"
#include "editor/ViewportPicture.h"
#include "tests/gl/GuiLocate.h"
#include "tests/gl/GuiTest.h"
#include "tests/gl/RenderTest.h"
#include "tests/gl/WorkingDirectory.h"
#include "tests/SessionDocument.h"

namespace {

const char* const mainTitle = "Quillenmark :: 0.001alpha1";
const ImVec2 mainPos(0, 30);
const ImVec2 mainSize(1000, 500);
const float rowStep = 19 + 4;
const float firstRowY = mainPos.y + 19 + 8;  // below the title bar and padding

std::string tempDir() {
    char pattern[] = "/tmp/tarvik-editor-XXXXXX";
    return mkdtemp(pattern);
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        savedName = session.fileName;
        playback.paused = true;  // the clock is not running here; the slider and Space move it
        playback.currentBeat = 10.0f;
        editor.visible = true;
        gui.afterRender = [this] {
            showViewportPicture(*ImGui::GetDrawData(), *session.gl(), playerFrame.current());
        };
        document = std::make_unique<SessionDocument>();
        demo = document->demo;
        red = demo->shaders.push_back(solidProgram(1, 0, 0));
        effect = demo->effects.push_back(new Effect("red", red, nullptr, nullptr, false));
        event = demo->events.push_back(new Event("red event", effect, 0.0f, 100.0f));
        dir = tempDir();
    }
    void TearDown() override {
        document.reset();
        session.fileName = savedName;
    }

    // The player's frame: the editor's windows, then the frame built from
    // them and drawn; the GUI context names the Viewport's texture after
    // Render.
    const std::function<void()> body = [this] {
        ImGui::SetNextWindowPos(mainPos);
        ImGui::SetNextWindowSize(mainSize);
        drawEditor(session, playback, editor);
        FrameState& frame =
            buildPlayerFrame(playerFrame, playback, editor, testScreen.width, testScreen.height, false);
        drawPlayerFrame(*session.gl(), frame);
    };
    void frames(int count) { gui.frames(count, body); }
    void click(ImVec2 at) { gui.click(at, body); }

    // Centres of the widgets of the file row and the transport row.
    static ImVec2 fileField() { return ImVec2(mainPos.x + 8 + 64, firstRowY + 9); }
    static ImVec2 saveButton() { return ImVec2(mainPos.x + 8 + 128 + 8 + 18, firstRowY + 9); }
    static ImVec2 loadButton() { return ImVec2(mainPos.x + 8 + 128 + 8 + 36 + 8 + 18, firstRowY + 9); }
    static float sliderLeft() { return mainPos.x + 8 + 24 * 7 + 8; }
    static float sliderWidth() { return std::floor(mainSize.x * 0.65f); }
    static float transportY() { return firstRowY + 2 * rowStep + 9; }
    static ImVec2 emptyPartOfMainWindow() { return ImVec2(mainPos.x + 600, mainPos.y + 480); }

    // The text of the file row's widgets in one frame, from Dear ImGui's
    // log (which ends with the first window that is not a child).
    std::string fileRowText() {
        std::string text;
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = &text;
        io.SetClipboardTextFn = [](void* to, const char* logged) {
            *static_cast<std::string*>(to) += logged;
        };
        gui.frame([this] {
            ImGui::LogToClipboard();
            body();
            ImGui::LogFinish();
        });
        io.SetClipboardTextFn = nullptr;
        return text;
    }
    // A main-window widget's rectangle, learnt by giving it navigation focus
    // for a frame.
    ImRect widget(const char* label) {
        frames(1);
        ImGuiWindow* window = ImGui::FindWindowByName(mainTitle);
        const ImGuiID id = widgetId(window, label);
        ImGui::SetFocusID(id, window);
        window->NavRectRel[0] = ImRect();
        frames(1);
        EXPECT_EQ(GImGui->NavId, id) << label << " is not drawn";
        return ImGui::WindowRectRelToAbs(window, window->NavRectRel[0]);
    }
    // Ctrl+click turns the drag field into a text field: its text replaced,
    // then Enter.
    void typeNumber(const char* label, const std::string& text) {
        const ImVec2 at = widget(label).GetCenter();
        ImGui::GetIO().KeyCtrl = true;
        click(at);
        ImGui::GetIO().KeyCtrl = false;
        gui.pressKey(ImGuiKey_A, body, true);
        gui.type(text, body);
        gui.pressKey(ImGuiKey_Enter, body);
        frames(1);
    }

    void useFile(const std::string& name) {
        session.fileName = dir + "/" + name;
    }

    // The widgets of window (among labels) that the mouse meets moving from
    // from by step, count times, in the order met, each with a point on it.
    std::vector<std::pair<std::string, ImVec2>> widgetsAlong(const char* window, ImVec2 from,
                                                             ImVec2 step, int count,
                                                             const std::vector<std::string>& labels,
                                                             IdPath path = {}) {
        std::vector<std::pair<std::string, ImVec2>> met;
        for (int i = 0; i < count; ++i) {
            const ImVec2 at(from.x + step.x * float(i), from.y + step.y * float(i));
            gui.moveMouse(at, body);
            for (const std::string& label : labels)
                if (GImGui->HoveredId == widgetId(guiWindow(window), label.c_str(), path) &&
                    (met.empty() || met.back().first != label))
                    met.emplace_back(label, at);
        }
        return met;
    }
    static std::vector<std::string> labelsOf(const std::vector<std::pair<std::string, ImVec2>>& met) {
        std::vector<std::string> labels;
        for (const auto& widget : met) labels.push_back(widget.first);
        return labels;
    }

    static std::set<std::string> shownRootWindows() {
        std::set<std::string> names;
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && !window->Hidden && !(window->Flags & ImGuiWindowFlags_ChildWindow))
                names.insert(window->Name);
        return names;
    }

    // Draw commands of a window that sample the given texture.
    static std::vector<const ImDrawCmd*> commandsWith(const char* title, GLuint texture) {
        std::vector<const ImDrawCmd*> found;
        ImGuiWindow* window = ImGui::FindWindowByName(title);
        if (!window) return found;
        for (const ImDrawCmd& cmd : window->DrawList->CmdBuffer)
            if (cmd.TextureId == reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)) &&
                cmd.ElemCount > 0)
                found.push_back(&cmd);
        return found;
    }

    // The session of the test binary; the playback and the editor are the
    // test's own, as the player owns one of each.
    Session& session = testSession();
    Playback playback;
    Editor editor{session};
    const FileStatus& status = editor.status;
    std::atomic<bool> quit{false};
    PlayerFrame playerFrame{quit, session.memory()};
    std::string savedName;
    GuiContext gui;
    std::unique_ptr<SessionDocument> document;
    Demo* demo = nullptr;
    ShaderProgram* red = nullptr;
    Effect* effect = nullptr;
    Event* event = nullptr;
    std::string dir;
};

}  // namespace

TEST_F(MainWindow, FirstShownWithOnlyTheMainWindowAndTheMenuBar) {
    frames(2);
    EXPECT_EQ(shownRootWindows(), (std::set<std::string>{mainTitle, "##MainMenuBar"}));
    // Collapsed, every window still draws without tripping the GUI's checks.
    editor.showViewport = editor.showShaderEditor = true;
    editor.showEffectManager = editor.showTextureManager = true;
    playback.currentBeat = 200.0f;  // no event: the viewport renders nothing yet
    frames(1);
    for (const char* title : {mainTitle, "Viewport", "Shader Editor", "Texture Manager"})
        ImGui::SetWindowCollapsed(title, true);
    ASSERT_EQ(session.gl()->effect(*effect).outputTexture, 0u);
    playback.currentBeat = 10.0f;
    frames(2);
    EXPECT_TRUE(shownRootWindows().count("##MainMenuBar"));
    EXPECT_NE(session.gl()->effect(*effect).outputTexture, 0u)
        << "a collapsed viewport still draws into the output";
}

// Every window has its switch in the main window's row and in the View menu,
// in the same order (Sync Tracks last, so the switches before it keep their
// places), and there is nothing else there: the timeline is the main
// window's own panel. A click on either switch opens the window.
TEST_F(MainWindow, EveryWindowHasASwitchInTheRowAndInTheViewMenu) {
    const std::vector<std::string> switches = {"Shader Editor", "Viewport", "Effect Manager",
                                               "Texture Manager", "Demo Window", "Sync Tracks"};
    const auto title = [](const std::string& label) {
        return label == "Demo Window" ? std::string("Dear ImGui Demo") : label;
    };
    std::vector<std::string> candidates = switches;
    candidates.push_back("Timeline");
    frames(2);
    const float switchRowY = firstRowY + rowStep + 9;
    const auto row = widgetsAlong(mainTitle, ImVec2(mainPos.x, switchRowY), ImVec2(4, 0),
                                  int(mainSize.x / 4), candidates);
    EXPECT_EQ(labelsOf(row), switches);
    for (const auto& [label, at] : row) {
        click(at);
        EXPECT_TRUE(shownRootWindows().count(title(label))) << label;
        click(at);
        EXPECT_FALSE(shownRootWindows().count(title(label))) << label;
    }

    const float barY = ImGui::GetFrameHeight() / 2;
    const auto bar = widgetsAlong("##MainMenuBar", ImVec2(0, barY), ImVec2(4, 0), 100, {"View"},
                                  IdPath{-1, "##menubar"});
    ASSERT_EQ(labelsOf(bar), std::vector<std::string>{"View"});
    // A window opened from the menu takes the focus, and the menu closes.
    const auto openViewMenu = [&] {
        frames(1);
        const ImGuiWindow* open = guiWindow("##Menu_00");
        if (open && open->Active) return open->Rect();
        click(bar.front().second);
        frames(2);  // a menu is placed in its second frame
        open = guiWindow("##Menu_00");
        return open && open->Active ? open->Rect() : ImRect();
    };
    const ImRect menu = openViewMenu();
    ASSERT_GT(menu.GetHeight(), 0.0f) << "the View menu did not open";
    const ImVec2 onTheBoxes(menu.Min.x + ImGui::GetStyle().WindowPadding.x + 4, menu.Min.y);
    const auto items = widgetsAlong("##Menu_00", onTheBoxes, ImVec2(0, 3),
                                    int(menu.GetHeight() / 3), candidates);
    EXPECT_EQ(labelsOf(items), switches);
    for (const auto& [label, at] : items) {
        openViewMenu();
        click(at);
        frames(1);  // the menu comes after the windows: they open in the next frame
        EXPECT_TRUE(shownRootWindows().count(title(label))) << label << " from the View menu";
    }
}

TEST_F(MainWindow, SwitchesOpenWindowsAndCloseBoxesClearThem) {
    const struct {
        bool* flag;
        const char* title;
    } windows[] = {
        {&editor.showShaderEditor, "Shader Editor"},
        {&editor.showTextureManager, "Texture Manager"},
        {&editor.showViewport, "Viewport"},
        {&editor.showEffectManager, "Effect Manager"},
        {&editor.showSyncTracks, "Sync Tracks"},
        {&editor.showGuiDemoWindow, "Dear ImGui Demo"},
    };
    for (const auto& w : windows) {
        *w.flag = true;
        frames(1);
        // Bodies may be empty: give the window room for its title bar.
        gui.frames(2, [&] {
            ImGui::SetWindowPos(w.title, ImVec2(300, 300));
            ImGui::SetWindowSize(w.title, ImVec2(300, 200));
            body();
        });
        EXPECT_TRUE(shownRootWindows().count(w.title)) << w.title;
        // The close box sits at the right end of the title bar.
        const ImRect rect = GuiContext::windowRect(w.title);
        const float size = ImGui::GetFontSize();
        click(ImVec2(rect.Max.x - ImGui::GetStyle().FramePadding.x - size / 2,
                     rect.Min.y + ImGui::GetStyle().FramePadding.y + size / 2));
        EXPECT_FALSE(*w.flag) << w.title;
        frames(1);
        EXPECT_FALSE(shownRootWindows().count(w.title)) << w.title;
    }
}

TEST_F(MainWindow, ViewportShowsTheCurrentEffectSixteenByNineAndFlipped) {
    editor.showViewport = true;
    frames(2);
    ASSERT_NE(session.gl()->effect(*effect).outputTexture, 0u);
    const auto commands = commandsWith("Viewport", session.gl()->effect(*effect).outputTexture);
    ASSERT_EQ(commands.size(), 1u);
    // The output picture is the effect's.
    std::vector<Rgba> pixels(size_t(testScreen.width) * testScreen.height);
    glBindTexture(GL_TEXTURE_2D, session.gl()->effect(*effect).outputTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(near(opaque(pixels[pixels.size() / 2]), Rgba{255, 0, 0, 255}))
        << describe(pixels[pixels.size() / 2]);
    // The image quad: as wide as the content region, 9/16 of that high, its
    // top-left corner sampling the texture's last row.
    ImGuiWindow* window = ImGui::FindWindowByName("Viewport");
    const ImDrawVert* vertex = &window->DrawList->VtxBuffer[window->DrawList->IdxBuffer[commands[0]->IdxOffset]];
    const ImDrawVert* last = vertex;
    for (unsigned i = 0; i < commands[0]->ElemCount; ++i) {
        const ImDrawVert& v = window->DrawList->VtxBuffer[window->DrawList->IdxBuffer[commands[0]->IdxOffset + i]];
        if (v.pos.x <= vertex->pos.x && v.pos.y <= vertex->pos.y) vertex = &v;
        if (v.pos.x >= last->pos.x && v.pos.y >= last->pos.y) last = &v;
    }
    const float width = last->pos.x - vertex->pos.x, height = last->pos.y - vertex->pos.y;
    EXPECT_FLOAT_EQ(width, window->ContentRegionRect.GetWidth());
    EXPECT_NEAR(height, width * 9.0f / 16.0f, 0.01f);
    EXPECT_EQ(vertex->uv.x, 0.0f);
    EXPECT_EQ(vertex->uv.y, 1.0f);
    EXPECT_EQ(last->uv.y, 0.0f);

    // No event at the beat: nothing in the window.
    playback.currentBeat = 200.0f;
    frames(1);
    EXPECT_TRUE(commandsWith("Viewport", session.gl()->effect(*effect).outputTexture).empty());
}

TEST_F(MainWindow, SaveThenLoadBringsTheSameDocumentBackInTheSameFrame) {
    useFile("round.demo");
    frames(2);
    click(saveButton());
    EXPECT_EQ(status.text, "Saved " + session.fileName);
    EXPECT_FALSE(status.failed);
    std::string reason;
    FILE* file = std::fopen(session.fileName.c_str(), "rb");
    const LoadedDocument written = readDocument(file, session.fileName.c_str(), testMemory(), &reason);
    std::fclose(file);
    ASSERT_TRUE(written) << reason;
    ASSERT_EQ(written.demo->events.size(), 1u);
    EXPECT_EQ(written.demo->events[0]->name, "red event");

    // Load with the viewport open: the loaded document's effect is rendered
    // in the frame of the click.
    event->name = "changed after saving";
    editor.showViewport = true;
    frames(1);
    // The clock holds the beat it was last sent to (no sound is mixed here):
    // a restarted track would take it back to its lead-in.
    playback.seekToBeat(playback.currentBeat);
    const float beat = playback.currentBeat;
    gui.moveMouse(loadButton(), body);
    ImGui::GetIO().MouseDown[0] = true;
    gui.frame(body);
    ImGui::GetIO().MouseDown[0] = false;
    gui.frame(body);  // the button fires on release
    ASSERT_NE(session.demo(), demo);
    ASSERT_EQ(session.demo()->events.size(), 1u);
    EXPECT_EQ(session.demo()->events[0]->name, "red event");
    const uint32_t output = session.gl()->effect(*session.demo()->events[0]->effect).outputTexture;
    EXPECT_NE(output, 0u);
    EXPECT_EQ(commandsWith("Viewport", output).size(), 1u);
    EXPECT_EQ(playback.currentBeat, beat);
    EXPECT_EQ(playback.clockBeat(SDL_GetTicks()), beat);
    EXPECT_TRUE(playback.paused);
    EXPECT_EQ(status.text, "Loaded " + session.fileName);
}

TEST_F(MainWindow, FailedLoadsKeepTheDocumentAndShowTheReason) {
    const std::string damaged = dir + "/damaged.demo";
    std::ofstream(damaged, std::ios::binary) << std::string("\x05\x00\x00\x00\x01", 5);
    mkdir((dir + "/folder.demo").c_str(), 0755);
    const struct {
        std::string name, reasonStart;
    } cases[] = {
        {"missing.demo", "No such file or directory"},
        {"damaged.demo", "event count"},
        {"folder.demo", "a directory, not a regular file"},
    };
    frames(2);
    for (const auto& c : cases) {
        useFile(c.name);
        testing::internal::CaptureStdout();
        click(loadButton());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(session.demo(), demo) << c.name;
        EXPECT_TRUE(status.failed) << c.name;
        EXPECT_EQ(status.text.rfind("Load failed: " + c.reasonStart, 0), 0u)
            << c.name << ": " << status.text;
        const std::string reason = status.text.substr(std::strlen("Load failed: "));
        EXPECT_EQ(output, "Cannot read " + session.fileName + ": " + reason + "\n");
    }
    // A successful Save replaces the failure.
    useFile("good.demo");
    click(saveButton());
    EXPECT_FALSE(status.failed);
}

TEST_F(MainWindow, FailedSaveLeavesEveryFileAsItWas) {
    const std::string existing = dir + "/existing.demo";
    std::ofstream(existing, std::ios::binary) << "previous bytes";
    useFile("existing.demo/inside.demo");  // its directory is a regular file
    frames(2);
    testing::internal::CaptureStdout();
    click(saveButton());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(contents(existing), "previous bytes");
    EXPECT_TRUE(status.failed);
    EXPECT_EQ(status.text, "Save failed: Not a directory");
    EXPECT_EQ(output, "Cannot write " + session.fileName + ": Not a directory\n");
}

// Space is typed into text fields too: it toggles only while the main window
// itself has focus and no text field has the keyboard, once per press.
TEST_F(MainWindow, SpaceTogglesPauseOnlyWhileTheMainWindowItselfHasFocus) {
    frames(2);
    click(emptyPartOfMainWindow());
    gui.pressKey(ImGuiKey_Space, body);
    EXPECT_FALSE(playback.paused);
    gui.pressKey(ImGuiKey_Space, body);
    EXPECT_TRUE(playback.paused);

    // Focus inside the timeline's child region does not count.
    const float timelineY = firstRowY + 4 * rowStep + 40;  // below the end beat row
    click(ImVec2(mainPos.x + 600, timelineY));
    gui.pressKey(ImGuiKey_Space, body);
    EXPECT_TRUE(playback.paused);

    // A space typed into the file-name field stays there.
    click(fileField());
    gui.pressKey(ImGuiKey_Space, body);
    EXPECT_TRUE(playback.paused);

    // Held down past the GUI's key-repeat delay, Space toggles once.
    click(emptyPartOfMainWindow());
    ImGuiIO& io = ImGui::GetIO();
    int toggles = 0;
    io.KeysDown[io.KeyMap[ImGuiKey_Space]] = true;
    for (int i = 0; i < 60; ++i) {
        const bool before = playback.paused;
        gui.frame(body);
        toggles += playback.paused != before;
    }
    io.KeysDown[io.KeyMap[ImGuiKey_Space]] = false;
    gui.frame(body);
    EXPECT_EQ(toggles, 1);
}

TEST_F(MainWindow, PlayPauseButtonTogglesOnceEvenWithSpaceInTheSameFrame) {
    frames(2);
    const float buttonX = sliderLeft() + sliderWidth() + 8 + 10;
    click(ImVec2(buttonX, transportY()));
    EXPECT_FALSE(playback.paused);
    // Press with the mouse, then release it in the frame where Space goes down.
    gui.moveMouse(ImVec2(buttonX, transportY()), body);
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = true;
    gui.frame(body);
    io.MouseDown[0] = false;
    io.KeysDown[io.KeyMap[ImGuiKey_Space]] = true;
    gui.frame(body);
    io.KeysDown[io.KeyMap[ImGuiKey_Space]] = false;
    gui.frame(body);
    EXPECT_TRUE(playback.paused);
}

TEST_F(MainWindow, TheBeatSliderSeeksOnlyWhenItsValueChanges) {
    frames(2);
    const ImVec2 at(sliderLeft() + sliderWidth() * 0.25f, transportY());
    click(at);
    EXPECT_NEAR(playback.currentBeat, 132.0f, 4.0f);
    // The clock now gives the slider's beat (it holds it: no sound is mixed here).
    EXPECT_EQ(playback.clockBeat(SDL_GetTicks()), playback.currentBeat);
    // The same click again leaves the value, and so the clock, alone.
    playback.seekToBeat(1.0f);
    click(at);
    EXPECT_EQ(playback.clockBeat(SDL_GetTicks()), 1.0f);
    // A drag seeks on the frames that change the value.
    gui.drag(at, ImVec2(at.x + sliderWidth() * 0.5f, at.y), 5, body);
    EXPECT_NEAR(playback.currentBeat, 396.0f, 4.0f);
    EXPECT_EQ(playback.clockBeat(SDL_GetTicks()), playback.currentBeat);
}

// A name is taken whole, however long: a path of more than 260 bytes saves
// and loads under exactly that name, and a name the system cannot take (a
// part past 255 bytes) is refused with the system's reason and nothing
// written, never cut to a name that would do.
TEST_F(MainWindow, FileNamesAreTakenWholeHoweverLong) {
    TemporaryWorkingDirectory directory;
    frames(2);
    const auto typeName = [&](const std::string& name) {
        click(fileField());
        gui.pressKey(ImGuiKey_A, body, true);
        gui.type(name, body);
        frames(1);
    };
    const std::string tooLong = std::string(291, 'n') + ".demo";
    typeName(tooLong);
    EXPECT_EQ(session.fileName, tooLong);
    testing::internal::CaptureStdout();
    click(saveButton());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot write " + tooLong + ": File name too long\n");
    EXPECT_TRUE(status.failed);
    EXPECT_EQ(status.text, "Save failed: File name too long");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename(), "resources");
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "nothing was written";

    std::string deep = ".";
    for (int level = 0; level < 5; ++level) deep += "/" + std::string(60, char('a' + level));
    std::filesystem::create_directories(deep);
    const std::string name = deep + "/long.demo";
    ASSERT_GT(name.size(), 300u);
    typeName(name);
    EXPECT_EQ(session.fileName, name);
    click(saveButton());
    EXPECT_EQ(status.text, "Saved " + name);
    EXPECT_TRUE(std::filesystem::exists(name));
    click(loadButton());
    EXPECT_EQ(status.text, "Loaded " + name);
    EXPECT_NE(session.demo(), demo) << "Load put the saved document in place";
    EXPECT_EQ(session.documentName, name);
    EXPECT_EQ(session.demo()->events.size(), 1u);
}

TEST_F(MainWindow, TheMusicButtonSaysWhichTrackPlays) {
    frames(2);
    const std::string builtIn = "Import music.mp3 (plays: built-in track)";
    const std::string own = "Import music.mp3 (plays: document's music)";
    EXPECT_NE(fileRowText().find(builtIn), std::string::npos) << fileRowText();

    const unsigned char bytes[] = {0xff, 0xfb, 0x90, 0x00};
    demo->music = std::make_shared<ByteBuffer>(bytes, uint32_t(sizeof bytes));
    std::string shown = fileRowText();
    EXPECT_NE(shown.find(own), std::string::npos) << shown;
    EXPECT_EQ(shown.find(builtIn), std::string::npos) << shown;

    demo->music = std::make_shared<ByteBuffer>(bytes, 0u);
    EXPECT_NE(fileRowText().find(builtIn), std::string::npos) << fileRowText();
}

// The production's end beat: shown as 301 until the document sets one; the
// button takes the last event's end, a typed or dragged beat is taken once,
// a beat that cannot be an end is not, and each change is one undo step that
// marks the document edited and survives Save and Load.
TEST_F(MainWindow, TheEndBeatIsSetByTheFieldOrTheLastEventAndUndoneStepByStep) {
    UndoHistory& history = editor.forDocument().edits.history;
    demo->events.push_back(new Event("late", effect, 120.0f, 160.5f));
    frames(2);
    takeDocumentEdited(editor);
    EXPECT_EQ(editor.forDocument().endBeatField, 301.0f);

    click(widget("End at the last event").GetCenter());
    ASSERT_TRUE(demo->end.has_value());
    EXPECT_EQ(*demo->end, 160.5f);
    EXPECT_TRUE(takeDocumentEdited(editor));
    EXPECT_EQ(history.undoCount(), 1u);
    frames(1);
    EXPECT_EQ(editor.forDocument().endBeatField, 160.5f);

    typeNumber("End beat", "8");
    EXPECT_EQ(demo->end.value_or(-1.0f), 8.0f);
    EXPECT_EQ(history.undoCount(), 2u);
    for (const char* refused : {"0", "-3", "nan"}) {
        typeNumber("End beat", refused);
        EXPECT_EQ(demo->end.value_or(-1.0f), 8.0f) << refused;
    }
    EXPECT_EQ(history.undoCount(), 2u);

    // A drag over many frames is one step.
    const ImVec2 at = widget("End beat").GetCenter();
    gui.drag(at, ImVec2(at.x + 40, at.y), 8, body);
    frames(2);
    EXPECT_GT(demo->end.value_or(-1.0f), 8.0f);
    EXPECT_EQ(history.undoCount(), 3u);

    useFile("ends.demo");
    click(saveButton());
    ASSERT_FALSE(status.failed) << status.text;
    ParsedDocument saved;
    ASSERT_TRUE(readParsedDocumentFile(session.fileName.c_str(), session.memory(), saved));
    EXPECT_EQ(saved.endBeat.value_or(-1.0f), demo->end.value_or(-2.0f));

    const std::optional<float> undone[] = {8.0f, 160.5f, std::nullopt};
    for (const std::optional<float>& end : undone) {
        undoEdit(editor, session, playback);
        frames(1);
        EXPECT_EQ(demo->end.has_value(), end.has_value());
        EXPECT_EQ(demo->end.value_or(-1.0f), end.value_or(-1.0f));
    }
    EXPECT_EQ(editor.forDocument().endBeatField, 301.0f);
}

// Typed, dragged and tapped, each change one undo step that marks the
// document changed; Save keeps it; undo and redo give back every tempo
// exactly, down to no tempo at all.
TEST_F(MainWindow, TheTempoIsTypedDraggedAndTappedEachChangeOneUndoStep) {
    UndoHistory& history = editor.forDocument().edits.history;
    const TempoFieldsState& fields = editor.forDocument().tempoFields;
    frames(2);
    takeDocumentEdited(editor);
    EXPECT_EQ(fields.tempoField, 130.0f);
    EXPECT_EQ(fields.beatZeroField, defaultBeatZeroSeconds);

    typeNumber("Tempo", "120");
    ASSERT_TRUE(demo->tempo.has_value());
    EXPECT_EQ(*demo->tempo, (Tempo{120.0f, defaultBeatZeroSeconds}));
    EXPECT_TRUE(takeDocumentEdited(editor));
    typeNumber("Beat 0 at", "0.75");
    EXPECT_EQ(*demo->tempo, (Tempo{120.0f, 0.75f}));
    for (const char* refused : {"0", "1000", "nan"}) typeNumber("Tempo", refused);
    typeNumber("Beat 0 at", "-4000");
    EXPECT_EQ(*demo->tempo, (Tempo{120.0f, 0.75f}));
    EXPECT_EQ(history.undoCount(), 2u);

    // A drag over many frames is one step.
    const ImVec2 at = widget("Tempo").GetCenter();
    gui.drag(at, ImVec2(at.x + 40, at.y), 8, body);
    frames(2);
    const Tempo dragged = *demo->tempo;
    EXPECT_GT(dragged.beatsPerMinute, 120.0f);
    EXPECT_EQ(dragged.beatZeroSeconds, 0.75f);
    EXPECT_EQ(history.undoCount(), 3u);

    // Five presses of Tap, 30, 24, 30 and 36 frames apart at 60 a second:
    // the tempo changes with every tap and ends at 120 BPM, one step for
    // the run.
    const ImVec2 tap = widget("Tap").GetCenter();
    for (int gap : {30, 24, 30, 36, 3}) {
        click(tap);  // three frames
        frames(gap - 3);
    }
    takeDocumentEdited(editor);
    EXPECT_NEAR(demo->tempo->beatsPerMinute, 120.0f, 1e-3f);
    EXPECT_EQ(demo->tempo->beatZeroSeconds, 0.75f);
    EXPECT_EQ(history.undoCount(), 4u);
    const Tempo tapped = *demo->tempo;
    // A run after a pause is a step of its own, and so is one after another edit.
    for (double t : {100.0, 100.4, 100.8}) tapTempoAt(editor, *demo, t);
    EXPECT_NEAR(demo->tempo->beatsPerMinute, 150.0f, 1e-3f);
    EXPECT_TRUE(takeDocumentEdited(editor));
    EXPECT_EQ(history.undoCount(), 5u);
    undoEdit(editor, session, playback);
    tapTempoAt(editor, *demo, 101.2);
    EXPECT_NEAR(demo->tempo->beatsPerMinute, 150.0f, 1e-3f);
    EXPECT_EQ(history.undoCount(), 5u);
    const Tempo last = *demo->tempo;

    useFile("tempo.demo");
    click(saveButton());
    ASSERT_FALSE(status.failed) << status.text;
    ParsedDocument saved;
    ASSERT_TRUE(readParsedDocumentFile(session.fileName.c_str(), session.memory(), saved));
    EXPECT_EQ(saved.tempo.value_or(Tempo{}), last);

    const std::optional<Tempo> undone[] = {tapped, dragged, Tempo{120.0f, 0.75f},
                                           Tempo{120.0f, defaultBeatZeroSeconds}, std::nullopt};
    for (const std::optional<Tempo>& tempo : undone) {
        undoEdit(editor, session, playback);
        frames(1);
        EXPECT_EQ(demo->tempo, tempo);
    }
    EXPECT_EQ(fields.tempoField, 130.0f);
    while (history.redoCount() > 0) redoEdit(editor, session, playback);
    EXPECT_EQ(demo->tempo, last);
}

// The playback's clock at a new tempo: the music stays where it is and the
// beat on screen becomes the one at that moment of the music; back at the
// built-in tempo it is the beat it was.
TEST_F(MainWindow, ANewTempoMovesTheBeatNotTheMusic) {
    const float seconds = musicSecondsAtBeat(10.0f, playback.beatRate());
    playback.followTempo(Tempo{120.0f, 0.75f});
    EXPECT_NEAR(playback.currentBeat, (seconds - 0.75f) * 2.0f, 1e-4f);
    EXPECT_NEAR(musicSecondsAtBeat(playback.currentBeat, playback.beatRate()), seconds, 1e-5f);
    playback.followTempo(Tempo{});
    EXPECT_EQ(playback.beatRate(), BeatRate{});
    EXPECT_NEAR(playback.currentBeat, 10.0f, 1e-4f);
}

// Beat 0 two seconds before the music starts (at 120 BPM the music starts
// on beat 4): the slider's beat 0 plays from the music's start, on its beat,
// rather than the music's start under beat 0. The built-in tempo seeks to
// beat 0 as ever.
TEST_F(MainWindow, ASeekBeforeTheMusicStartsPlaysFromItsStart) {
    playback.currentBeat = 0.0f;
    playback.seekToBeat(0.0f);
    EXPECT_EQ(playback.currentBeat, 0.0f);
    playback.followTempo(Tempo{120.0f, -2.0f});
    playback.currentBeat = 0.0f;
    playback.seekToBeat(0.0f);
    EXPECT_EQ(playback.currentBeat, 4.0f);
    EXPECT_EQ(playback.clockBeat(SDL_GetTicks()), 4.0f);
    EXPECT_EQ(beatToMilliseconds(playback.currentBeat, playback.beatRate()), 0u);
    playback.currentBeat = 6.0f;
    playback.seekToBeat(6.0f);
    EXPECT_EQ(playback.currentBeat, 6.0f);
    EXPECT_EQ(playback.clockBeat(SDL_GetTicks()), 6.0f);
}

TEST_F(MainWindow, EndAtTheLastEventWithoutEventsSaysWhy) {
    demo->events.clear();
    frames(2);
    click(widget("End at the last event").GetCenter());
    EXPECT_FALSE(demo->end.has_value());
    EXPECT_TRUE(status.failed);
    EXPECT_NE(status.text.find("there is no event"), std::string::npos) << status.text;
}
