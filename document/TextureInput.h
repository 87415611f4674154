// One entry of an effect's texture inputs: a texture of the document, the
// music (the spectrum and waveform texture of the frame's moment), or a bare
// GL texture name that names none of its textures (any number may be typed
// in the editor, and a file may hold one). A bare 0 is "none" and binds
// nothing. Referring to the Texture itself keeps an input on its image when
// textures are deleted or loaded, which a GL name cannot.
#pragma once
#include <cstdint>

struct Texture;

struct TextureInput {
    Texture* texture = nullptr;
    uint32_t name = 0;  // used only when texture is none and music is false
    bool music = false;

    static TextureInput of(Texture* texture) { return TextureInput{texture, 0, false}; }
    static TextureInput bare(uint32_t name) { return TextureInput{nullptr, name, false}; }
    static TextureInput ofMusic() { return TextureInput{nullptr, 0, true}; }

    bool operator==(const TextureInput& other) const {
        if (music || other.music) return music == other.music;
        return texture == other.texture && (texture || name == other.name);
    }
    bool operator!=(const TextureInput& other) const { return !(*this == other); }
};
