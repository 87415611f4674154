// The numbers a file stores for texture inputs. An input that refers to one
// of the document's textures is stored as that texture's 1-based position
// among the document's textures that decode: the GL name the texture gets
// in a process started from the file, where the document's textures are the
// first GL textures made, so files written by earlier versions, which stored
// GL names, read the same. A bare number (one that names none of the
// document's textures) is stored and read unchanged; so is a position past
// the textures that decode.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "document/TextureInput.h"

struct Demo;
struct Texture;

class StoredTextureIds {
public:
    // The document's textures in document order, each decoded already (or
    // known not to decode).
    explicit StoredTextureIds(const std::vector<Texture*>& textures);
    // The number written to a file for input. A texture that does not decode,
    // or is not one of the document's, is stored as 0 (none).
    uint32_t stored(const TextureInput& input) const;
    // The input a number read from a file stands for.
    TextureInput loaded(uint32_t stored) const;

private:
    std::unordered_map<const Texture*, uint32_t> storedOf_;
    std::vector<Texture*> decoded_;  // the textures that decode, in document order
};

// Turns every effect's bare texture input numbers, as read from a file, into
// references to the document's textures; run once, after its textures have
// been decoded.
void loadTextureInputs(Demo& demo);
