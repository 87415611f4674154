// The size an image file declares, read from its header before anything is
// decoded. Decoders allocate the whole picture from these numbers first, so a
// few hundred bytes claiming 40000 x 40000 pixels would take gigabytes before
// failing; reading them first lets the caller refuse such an image. Only
// formats whose headers are read here are decoded at all, each by its own
// decoder, so the size checked is the size the decoder will use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Bmp, Pnm, Webp, Tiff, Qoi };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    int64_t width = 0;
    int64_t height = 0;
};

// The format, told by the first bytes, and the size its header declares.
// False when the bytes are none of the formats above or the header is cut
// short or malformed. For a GIF the size covers the logical screen and the
// first frame, whichever is larger in each direction.
bool readImageHeader(const void* bytes, size_t size, ImageHeader* out);

// Why an image of width x height pixels cannot become a texture when a side
// may be at most maxTextureSize and bytesLeft remain of the document memory
// budget; empty when it can.
std::string imageSizeRefusal(int64_t width, int64_t height, int64_t maxTextureSize,
                             size_t bytesLeft);
