// Texture inputs name images by GL name, and a GL name lasts only as long as
// the process. A document's textures are the first GL textures of a process
// started from its file, so there the k-th texture that decodes is name k:
// that is the number a file stores for an input naming one of the
// document's own textures, and reading maps it back to the name the texture
// got in this process (the same number at start-up; another one after the
// editor loads a file into a running program). A number that names none of
// the document's textures is stored and read unchanged.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

struct Demo;
struct Texture;

class StoredTextureIds {
public:
    // From the GL names of a document's textures in document order, 0 for
    // one that did not decode.
    explicit StoredTextureIds(const std::vector<uint32_t>& textureNames);
    explicit StoredTextureIds(const std::vector<Texture*>& textures);
    // The number written to a file for the input `id`.
    uint32_t stored(uint32_t id) const;
    // The GL name an input read as `stored` refers to in this process.
    uint32_t loaded(uint32_t stored) const;

private:
    std::unordered_map<uint32_t, uint32_t> storedOf_;
    std::vector<uint32_t> names_;  // of the textures that decoded, in document order
};

// Rewrites every effect's texture inputs from the numbers read from a file to
// the names the document's textures got; run once its textures are built.
void loadTextureInputs(Demo& demo);
