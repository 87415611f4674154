// The pair of functions that make and delete every GL texture of the system.
#pragma once
#include <cstdint>

// A 2D RGBA8 texture of width x height from pixels (rows first to last),
// nearest filtering, level 0 only, left bound on the active unit.
uint32_t createTexture(int width, int height, const void* pixels, int wrap);
// The same into a name reserved earlier with glGenTextures, so a texture can
// keep the name it was given while its pixels arrive later.
void defineTexture(uint32_t name, int width, int height, const void* pixels, int wrap);
// Deletes a texture made by createTexture; 0 (no texture) is left alone.
void deleteTexture(uint32_t name);

// The wrap mode every caller passes: clamps like GL_CLAMP with nearest
// filtering and is valid in core profiles.
int clampWrapMode();
