// The Viewport's picture: placed during the GUI frame, filled once the
// player's frame is drawn.
#include "editor/ViewportPicture.h"
#include <imgui.h>
#include "app/Playback.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "render/DocumentGl.h"
#include "render/FrameState.h"

namespace {
// GL names are 32-bit, so no texture has this one.
const ImTextureID standIn = reinterpret_cast<ImTextureID>(~uintptr_t(0));

// Must directly follow the invisible button, since IsItemActive asks about the last item. The
// position is a fraction of the picture, with y growing upwards: for a corner at (100, 50) and a
// size of 320 x 180, a mouse at (180, 95) gives x = 0.25 and y = 0.75. Nothing is clamped, so a
// drag beyond the edge goes below 0 or above 1.
PicturePointer pointerOver(ImVec2 corner, ImVec2 size) {
    const ImVec2 at = ImGui::GetIO().MousePos;
    PicturePointer pointer;
    pointer.over = true;
    pointer.held = ImGui::IsItemActive();
    pointer.x = (at.x - corner.x) / size.x;
    pointer.y = (corner.y + size.y - at.y) / size.y;
    return pointer;
}

// Zero means there is no output to show: the frame went to the window, there is no document, or no
// effect plays at the frame's beat.
uint32_t playedOutput(DocumentGl& gl, const FrameState& frame) {
    if (!frame.target.intoEffectOutput || !gl.demo()) return 0;
    const Effect* effect = gl.demo()->effectAt(frame.inputs.beat);
    return effect ? gl.effect(*effect).outputTexture : 0;
}
}  // namespace

void placeViewportPicture(ViewportPicture& picture) {
    picture.placed = true;
    const float width = ImGui::GetWindowContentRegionWidth();
    const ImVec2 size(width, width * 9.0f / 16.0f);
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    // An invisible button of no size would fail Dear ImGui's checks.
    if (size.x < 1.0f || size.y < 1.0f) {
        // Clears the pointer so that a hold from an earlier frame does not linger while the
        // picture is too small.
        picture.pointer = PicturePointer{};
        return;
    }
    ImGui::InvisibleButton("##picture", size);
    picture.pointer = pointerOver(corner, size);
    // The button moved the cursor below itself; going back draws the image over the same
    // rectangle.
    ImGui::SetCursorScreenPos(corner);
    ImGui::Image(standIn, size, ImVec2(0, 1), ImVec2(1, 0), ImVec4(1, 1, 1, 1),
                 ImColor(255, 255, 255, 128));
}

FrameState& buildPlayerFrame(PlayerFrame& frames, const Playback& playback, const Editor& editor,
                             int32_t width, int32_t height, bool guiHasMouse) {
    const bool intoViewport = editor.visible && editor.viewport.placed;
    // A null pointer tells the player's frame that it is not meant for the Viewport.
    return frames.next(playback, width, height, intoViewport ? &editor.viewport.pointer : nullptr,
                       guiHasMouse);
}

void drawPlayerFrame(DocumentGl& gl, FrameState& frame) {
    const RenderTarget& target = frame.target;
    if (target.intoEffectOutput)
        clearTarget(RenderTarget::window(target.width, target.height), frame.clearColour);
    drawFrame(gl, frame);
}

void showViewportPicture(ImDrawData& drawData, DocumentGl& gl, const FrameState& frame) {
    const uint32_t output = playedOutput(gl, frame);
    for (int i = 0; i < drawData.CmdListsCount; ++i)
        for (ImDrawCmd& command : drawData.CmdLists[i]->CmdBuffer) {
            if (command.TextureId != standIn) continue;
            command.TextureId = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(output));
            // With no elements the command draws nothing, so texture 0 is never sampled for the
            // picture.
            if (output == 0) command.ElemCount = 0;
        }
}
