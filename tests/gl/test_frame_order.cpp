// The player's frame order with its editor, over the real GL context: the
// editor's windows run first, then the frame is built from the state they
// left and drawn once, into the window or into the output the Viewport
// shows. A seek made with the transport's beat slider is therefore in the
// picture of the very frame the slider moved in, in both places.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <atomic>
#include <cmath>
#include "app/Playback.h"
#include "app/PlayerFrame.h"
#include "document/Demo.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"
#include "editor/ViewportPicture.h"
#include "tests/gl/GuiTest.h"
#include "tests/gl/RenderTest.h"
#include "tests/SessionDocument.h"

namespace {

const ImVec2 mainPos(0, 30);
const ImVec2 mainSize(1000, 500);
// The transport row is the third below the title bar: 19 high, 4 apart.
const float transportY = mainPos.y + 19 + 8 + 2 * (19 + 4) + 9;
const float sliderLeft = mainPos.x + 8 + 24 * 7 + 8;
const float sliderWidth = std::floor(mainSize.x * 0.65f);
const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};

class FrameOrder : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ShaderProgram* redProgram = demo->shaders.push_back(solidProgram(1, 0, 0));
        ShaderProgram* greenProgram = demo->shaders.push_back(solidProgram(0, 1, 0));
        Effect* redEffect =
            demo->effects.push_back(new Effect("red", redProgram, nullptr, nullptr, false));
        Effect* greenEffect =
            demo->effects.push_back(new Effect("green", greenProgram, nullptr, nullptr, false));
        demo->events.push_back(new Event("before", redEffect, 0.0f, 10.0f));
        demo->events.push_back(new Event("after", greenEffect, 10.0f, timelineLastBeat));
        playback.paused = true;
        playback.currentBeat = 5.0f;
        editor.visible = true;
        editor.showViewport = GetParam();
        gui.afterRender = [this] {
            showViewportPicture(*ImGui::GetDrawData(), *document.gl, playerFrame.current());
        };
        gui.frames(2, body);
    }

    // One frame of the player as its loop runs it; the Viewport's picture
    // gets its texture after Render.
    const std::function<void()> body = [this] {
        ImGui::SetNextWindowPos(mainPos);
        ImGui::SetNextWindowSize(mainSize);
        drawEditor(testSession(), playback, editor);
        FrameState& frame =
            buildPlayerFrame(playerFrame, playback, editor, testScreen.width, testScreen.height, false);
        drawPlayerFrame(*document.gl, frame);
    };

    // The centre of the picture the player shows: the window's, or the
    // Viewport's texture while the Viewport shows it.
    Rgba shown() {
        if (!editor.showViewport) return opaque(readPixel(testScreen.width / 2, testScreen.height / 2));
        ImGuiWindow* viewport = ImGui::FindWindowByName("Viewport");
        if (!viewport) return Rgba{};
        for (const ImDrawCmd& command : viewport->DrawList->CmdBuffer) {
            if (command.ElemCount == 0 || command.TextureId == ImGui::GetIO().Fonts->TexID) continue;
            const GLuint texture = GLuint(reinterpret_cast<intptr_t>(command.TextureId));
            const std::vector<uint8_t> pixels = texels(texture, testScreen.width, testScreen.height);
            const size_t centre =
                (size_t(testScreen.height / 2) * testScreen.width + testScreen.width / 2) * 4;
            return Rgba{pixels[centre], pixels[centre + 1], pixels[centre + 2], 255};
        }
        return Rgba{};
    }

    SessionDocument document;
    Demo* demo = document.demo;
    Playback playback;
    Editor editor{testSession()};
    std::atomic<bool> quit{false};
    PlayerFrame playerFrame{quit, testSession().memory()};
    GuiContext gui;
};

}  // namespace

TEST_P(FrameOrder, ASeekShowsInTheFrameItWasMadeIn) {
    ASSERT_TRUE(near(shown(), red)) << describe(shown());
    gui.moveMouse(ImVec2(sliderLeft + sliderWidth / 2, transportY), body);
    ImGui::GetIO().MouseDown[0] = true;
    gui.frame(body);
    ASSERT_GT(playback.currentBeat, 10.0f) << "the press seeks";
    EXPECT_TRUE(near(shown(), green)) << describe(shown());
    ImGui::GetIO().MouseDown[0] = false;
    gui.frame(body);
}

INSTANTIATE_TEST_SUITE_P(WindowAndViewport, FrameOrder, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& viewport) {
                             return viewport.param ? "IntoTheViewport" : "IntoTheWindow";
                         });
