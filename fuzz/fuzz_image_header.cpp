// Fuzz target of the image-header reader, which sizes every image a document
// or the disk hands the program before anything is decoded. Any bytes are
// either a header of a known format with a size, or refused; the reader never
// touches a byte past the end (the bytes are exactly as long as the input),
// gives the same answer for the same bytes, and a declared size it reports
// goes through the size check without overflow (UBSan) and is refused exactly
// when it breaks one of the check's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "document/ImageHeader.h"

namespace {
void require(bool condition) {
    if (!condition) std::abort();
}

// Limits taken from the input's first bytes, so both sides of each are reached.
struct Limits {
    int64_t maxTextureSize;
    size_t bytesLeft;
};

Limits limitsFrom(const uint8_t* data, size_t size) {
    Limits limits{16384, size_t(1) << 30};
    if (size >= 2) limits.maxTextureSize = 1 + (int64_t(data[0]) << 8 | data[1]);
    if (size >= 4) limits.bytesLeft = size_t(data[2]) << 24 | size_t(data[3]) << 12;
    return limits;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageHeader header;
    const bool read = readImageHeader(data, size, &header);
    if (!read) {
        require(header.format == ImageFormat::Unknown && header.width == 0 && header.height == 0);
        return 0;
    }
    require(header.format != ImageFormat::Unknown);

    // The same bytes at another address read the same.
    std::vector<uint8_t> copy(data, data + size);
    ImageHeader again;
    require(readImageHeader(copy.data(), copy.size(), &again));
    require(again.format == header.format && again.width == header.width &&
            again.height == header.height);

    const Limits limits = limitsFrom(data, size);
    const bool refused =
        !imageSizeRefusal(header.width, header.height, limits.maxTextureSize, limits.bytesLeft)
             .empty();
    const bool fits = header.width > 0 && header.height > 0 &&
                      header.width <= limits.maxTextureSize &&
                      header.height <= limits.maxTextureSize &&
                      uint64_t(header.width) * uint64_t(header.height) * 4 <= limits.bytesLeft;
    require(refused != fits);
    return 0;
}
