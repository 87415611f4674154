// The editor's windows the first time they open (no imgui.ini): at 1280 x 720
// and at a larger display, with every window open over a small document,
// each lies on the display, no two overlap (so none hides another, whatever
// the stacking), and none is smaller than its content (no window needs a
// scrollbar, nothing is cut off across). A layout Dear ImGui saved wins over
// the first-use places.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>
#include "app/Playback.h"
#include "app/PlayerFrame.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/ViewportPicture.h"
#include "tests/SessionDocument.h"
#include "tests/gl/GuiTest.h"
#include "tests/gl/RenderTest.h"

namespace {

const char* const mainTitle = "Quillenmark :: 0.001alpha1";
const char* const windowTitles[] = {mainTitle,         "Shader Editor",   "Sync Tracks",
                                    "Effect Manager", "Texture Manager", "Viewport"};

// A document with something in every window: a program, an effect (picked
// in the Effect Manager), events and a sync track with keys.
class FirstUse : public testing::Test {
protected:
    void fill() {
        ShaderProgram* program = demo->shaders.push_back(solidProgram(1, 0, 0));
        Effect* effect = demo->effects.push_back(new Effect("red", program, nullptr, nullptr, false));
        demo->effects.push_back(new Effect("second", program, nullptr, nullptr, false));
        demo->events.push_back(new Event("intro", effect, 0.0f, 32.0f));
        demo->events.push_back(new Event("second", effect, 16.0f, 64.0f));
        SyncTrack* track =
            demo->tracks.insert(0, std::make_unique<SyncTrack>("fade"));
        track->insertKey(SyncKey{0.0f, 0.0f});
        track->insertKey(SyncKey{32.0f, 1.0f});
        editor.forDocument().effectManager.selected = effect;
    }
    void drawAll(GuiContext& gui, int count) {
        editor.visible = editor.showViewport = editor.showShaderEditor = true;
        editor.showEffectManager = editor.showTextureManager = editor.showSyncTracks = true;
        gui.frames(count, [this] {
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            drawEditor(testSession(), playback, editor);
            FrameState& frame =
                buildPlayerFrame(playerFrame, playback, editor, int(display.x), int(display.y), false);
            drawPlayerFrame(*testSession().gl(), frame);
        });
    }

    SessionDocument document;
    Demo* demo = document.demo;
    Editor editor{testSession()};
    Playback playback;
    std::atomic<bool> quit{false};
    PlayerFrame playerFrame{quit, testSession().memory()};
};

// Every problem of the layout on the current display, one line each.
std::vector<std::string> layoutProblems() {
    std::vector<std::string> problems;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImRect screen(ImVec2(0, 0), display);
    for (const char* title : windowTitles) {
        const ImGuiWindow* window = ImGui::FindWindowByName(title);
        if (!window || !window->Active) {
            problems.push_back(std::string(title) + " is not shown");
            continue;
        }
        if (!screen.Contains(window->Rect()))
            problems.push_back(std::string(title) + " leaves the display");
        for (const char* other : windowTitles) {
            const ImGuiWindow* above = ImGui::FindWindowByName(other);
            if (!above || above == window) continue;
            if (window->Rect().Overlaps(above->Rect()))
                problems.push_back(std::string(other) + " overlaps " + title);
        }
    }
    for (const ImGuiWindow* window : GImGui->Windows) {
        if (!window->Active) continue;
        const std::string root = window->RootWindow->Name;
        bool ours = false;
        for (const char* title : windowTitles) ours = ours || root == title;
        // A list, an inspector, the source text and the track rows may
        // scroll down; nothing may be cut off across, nor a window itself.
        const bool child = window->Flags & ImGuiWindowFlags_ChildWindow;
        if (ours && (window->ScrollbarX || (!child && window->ScrollbarY)))
            problems.push_back(std::string(window->Name) + " is smaller than its content" +
                               (window->ScrollbarX ? " (across)" : " (down)"));
    }
    return problems;
}

}  // namespace

TEST_F(FirstUse, EveryWindowReadableAndNoneHidden) {
    fill();
    for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1920, 1080)}) {
        GuiContext gui(display.x, display.y);
        drawAll(gui, 4);
        for (const std::string& problem : layoutProblems())
            ADD_FAILURE() << display.x << " x " << display.y << ": " << problem;
    }
}

// A window Dear ImGui has a place for (from imgui.ini) opens there.
TEST_F(FirstUse, ASavedLayoutWins) {
    GuiContext gui(1280, 720);
    const std::string ini =
        "[Window][Effect Manager]\nPos=40,50\nSize=700,420\nCollapsed=0\n\n"
        "[Window][" + std::string(mainTitle) + "]\nPos=300,200\nSize=900,400\nCollapsed=0\n\n";
    ImGui::LoadIniSettingsFromMemory(ini.c_str(), ini.size());
    drawAll(gui, 3);
    const ImRect effects = GuiContext::windowRect("Effect Manager");
    EXPECT_EQ(effects.Min.x, 40);
    EXPECT_EQ(effects.Min.y, 50);
    EXPECT_EQ(effects.GetWidth(), 700);
    EXPECT_EQ(effects.GetHeight(), 420);
    EXPECT_EQ(GuiContext::windowRect(mainTitle).Min.x, 300);
    EXPECT_EQ(GuiContext::windowRect(mainTitle).Min.y, 200);
    // A window the file does not name still takes its first-use place, not
    // Dear ImGui's default corner.
    EXPECT_NE(GuiContext::windowRect("Shader Editor").Min.x, 60);
}
