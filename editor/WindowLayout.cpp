// The first-use tiling of the editor's windows.
#include "editor/WindowLayout.h"

namespace {

// Of the width, the left column's share: the main window needs the most
// across (its switch row). Of the height below the menu bar, the share of
// each window of a column, top to bottom.
const float leftColumnShare = 0.52f;
const float mainShare = 0.555f, syncTracksShare = 0.23f;
const float shaderEditorShare = 0.36f, effectManagerShare = 0.32f;
// The Viewport's picture is 16:9 of its content width; around it sit the
// title bar and the window padding.
const float pictureAspect = 16.0f / 9.0f;

// Rows of a column, from the top of the space below the menu bar.
struct Column {
    float left, width, top, height;
    ImRect row(float fromShare, float share) const {
        return ImRect(left, top + height * fromShare, left + width,
                      top + height * (fromShare + share));
    }
};

// As wide as its picture in the height it has.
ImRect viewport(ImRect space, float barHeight) {
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const float pictureHeight = space.GetHeight() - barHeight - 2.0f * padding.y;
    const float width = pictureHeight * pictureAspect + 2.0f * padding.x;
    if (width < space.GetWidth()) space.Max.x = space.Min.x + width;
    return space;
}

}  // namespace

ImRect firstUseRect(EditorWindow window, ImVec2 display, float barHeight) {
    const float leftWidth = display.x * leftColumnShare;
    const float below = display.y - barHeight;
    const Column left{0.0f, leftWidth, barHeight, below};
    const Column right{leftWidth, display.x - leftWidth, barHeight, below};
    const float rightLast = shaderEditorShare + effectManagerShare;
    switch (window) {
        case EditorWindow::Main: return left.row(0.0f, mainShare);
        case EditorWindow::SyncTracks: return left.row(mainShare, syncTracksShare);
        case EditorWindow::TextureManager:
            return left.row(mainShare + syncTracksShare, 1.0f - mainShare - syncTracksShare);
        case EditorWindow::ShaderEditor: return right.row(0.0f, shaderEditorShare);
        case EditorWindow::EffectManager: return right.row(shaderEditorShare, effectManagerShare);
        case EditorWindow::Viewport: return viewport(right.row(rightLast, 1.0f - rightLast), barHeight);
    }
    return ImRect();
}

void placeOnFirstUse(EditorWindow window) {
    if (ImGui::GetCurrentContext()->NextWindowData.Flags & ImGuiNextWindowDataFlags_HasPos)
        return;
    const ImRect place = firstUseRect(window, ImGui::GetIO().DisplaySize, ImGui::GetFrameHeight());
    ImGui::SetNextWindowPos(place.Min, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(place.GetSize(), ImGuiCond_FirstUseEver);
}
