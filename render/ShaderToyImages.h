// Images in ShaderToy's layout, for the programs that sample iChannels.
//
// An image texture holds its pixels as the image file's top row first with
// the channels in the order alpha, blue, green, red (render/GlTexture.h); a
// ShaderToy shader expects red, green, blue, alpha with y growing upwards.
// The first time a ShaderToy program binds an image, a copy in that layout
// is made from the texture itself and kept by the document's GL side until
// the image's texture is deleted (or the document goes), so an image no
// ShaderToy program reads costs nothing. A copy rather than a swizzle and a flip in the generated
// code: texelFetch, textureSize, textureGrad and derivatives then all work
// unchanged. The copy samples as ShaderToy's channel defaults do: repeating,
// filtered through mipmaps; it holds its size plus a third for the mipmaps
// of the document memory budget.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>

class MemoryBudget;

// The copies of one document's images, keyed by the image's GL name; the
// destructor deletes every copy still held.
class ShaderToyImages {
public:
    // Copies are reserved from budget, which outlives them.
    explicit ShaderToyImages(MemoryBudget& budget) : budget_(budget) {}
    ~ShaderToyImages();
    ShaderToyImages(const ShaderToyImages&) = delete;
    ShaderToyImages& operator=(const ShaderToyImages&) = delete;

    // The copy of image for ShaderToy programs, made on first use; image
    // itself when it has no picture (0, no level 0) or the copy is refused
    // by the memory budget (one line per document; tried again at the next
    // use).
    uint32_t copyOf(uint32_t image);
    // Deletes the copy made from image, if any: called before image goes.
    void forget(uint32_t image);

private:
    struct Copy {
        uint32_t texture = 0;
        size_t reserved = 0;
    };
    Copy makeCopy();

    MemoryBudget& budget_;
    std::unordered_map<uint32_t, Copy> copies_;
    bool refusalReported_ = false;
};
