// The managers' texture image widget.
#include "editor/TextureImage.h"
#include <GL/glew.h>

// Draws only names GL confirms on each call, so a GL context must be current.
void textureImage(uint32_t id, ImVec2 size) {
    if (id == 0 || glIsTexture(id) != GL_TRUE) {
        ImGui::Dummy(size);
        return;
    }
    // Widened to pointer size before becoming an ImTextureID.
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id)), size, ImVec2(0, 0),
                 ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
}
