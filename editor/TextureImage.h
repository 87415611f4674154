// An image widget for a texture given by its GL name, as the managers show
// input textures and picked images.
#pragma once
#include <imgui.h>
#include <cstdint>

// Draws texture `id` scaled to size, upright (uv (0,0)-(1,1), no tint, no
// border). A name that is no texture (0, a deleted texture, a number typed
// by the user) keeps the same empty space, so the GUI back-end never binds a
// name GL would reject or quietly create.
void textureImage(uint32_t id, ImVec2 size);
