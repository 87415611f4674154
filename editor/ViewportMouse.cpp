// The Viewport picture's mouse: the button hold comes from Dear ImGui, the
// ShaderToy convention from rules/ShaderToyInputs.h.
#include "editor/ViewportMouse.h"
#include "render/Render.h"
#include "rules/ShaderToyInputs.h"

void followViewportMouse(ShaderToyMouse& mouse, ImVec2 corner, ImVec2 size,
                         FrameInputs& inputs) {
    // An invisible button of no size would fail Dear ImGui's checks.
    if (size.x >= 1.0f && size.y >= 1.0f) {
        ImGui::InvisibleButton("##picture", size);
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        const float x = (pointer.x - corner.x) / size.x * float(inputs.width);
        const float y = (corner.y + size.y - pointer.y) / size.y * float(inputs.height);
        mouse.update(ImGui::IsItemActive(), true, x, y);
    } else {
        mouse.update(false, false, 0.0f, 0.0f);
    }
    mouse.value(inputs.mouse);
}
