// One entry of an effect's texture inputs, and the kinds an entry can be:
//   None   binds nothing (a bare number 0, as files store "no texture");
//   Image  one of the document's textures, referred to as the Texture itself
//          so an input stays on its image when textures are deleted or
//          loaded, which a GL name cannot;
//   Bare   a number that names none of the document's textures (any number
//          may be typed in the editor, and a file may hold one), bound as a
//          GL name when it names a texture;
//   Music  the spectrum and waveform texture of the frame's moment.
// Each kind keeps only its own field; the others stay at their defaults, so
// the factories below are the way to make an entry.
//
// Adding a kind is one enumerator here and one case in each switch over
// TextureInputKind, which -Wswitch points out: the stored number and its
// section (document/StoredTextureIds.cpp, document/DocumentFile.cpp), the
// texture the draw binds (render/EffectDraw.cpp, render/DocumentGl.cpp) and
// the Effect Manager's row and button (editor/EffectManager.cpp). A kind the
// file record cannot say is stored there as 0 and told apart in a tagged
// section of its own, as Music is, so older readers see "no texture".
//
// An effect's output read by another effect is not a kind here: it stays in
// Effect::effectInputs, which the file stores as its own key list, the effect
// graph walks (cycles, frame order) and the draw binds after these inputs. To
// read an effect's output on a chosen channel, or with its own sampler
// settings, add an EffectOutput kind holding an Effect*, store it as 0 plus a
// section naming the effect, and let the effect graph and frame walk visit
// these inputs as they visit effectInputs. Settings every kind shares (filter,
// wrap, flip) belong beside kind as a member of their own, defaulting to
// today's sampling, with a section of their own in the file.
#pragma once
#include <cstdint>

struct Texture;

enum class TextureInputKind : uint8_t { None, Image, Bare, Music };

struct TextureInput {
    TextureInputKind kind = TextureInputKind::None;
    Texture* texture = nullptr;  // Image
    uint32_t name = 0;           // Bare, never 0

    static TextureInput none() { return TextureInput{}; }
    static TextureInput of(Texture* image) {
        return image ? TextureInput{TextureInputKind::Image, image, 0} : none();
    }
    static TextureInput bare(uint32_t number) {
        return number ? TextureInput{TextureInputKind::Bare, nullptr, number} : none();
    }
    static TextureInput ofMusic() { return TextureInput{TextureInputKind::Music, nullptr, 0}; }

    bool operator==(const TextureInput& other) const {
        if (kind != other.kind) return false;
        switch (kind) {
        case TextureInputKind::None:
        case TextureInputKind::Music: return true;
        case TextureInputKind::Image: return texture == other.texture;
        case TextureInputKind::Bare: return name == other.name;
        }
        return false;
    }
    bool operator!=(const TextureInput& other) const { return !(*this == other); }
};
