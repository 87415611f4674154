// Image headers, read the way each format's decoder reads them: only the
// fields that size the picture, with every offset checked against the bytes
// that exist.
#include "document/ImageHeader.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include "document/MemoryBudget.h"

namespace {

// Bounds-checked reads; a read past the end gives ok = false.
struct Bytes {
    const unsigned char* data;
    size_t size;
    // Once false it stays false, so a parser can make several reads and test it once at the end.
    // Parsers take Bytes by value, so a failure in one does not reach the next.
    bool ok = true;

    // Subtracting only after at <= size is known keeps the test from wrapping, as at + count
    // could. With size 10, has(8, 2) holds and has(8, 3) does not.
    bool has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    // A mismatch or short data leaves ok alone, so a parser can try one signature after another.
    bool startsWith(size_t at, const char* text) const {
        const size_t n = std::strlen(text);
        return has(at, n) && std::memcmp(data + at, text, n) == 0;
    }
    uint32_t byte(size_t at) { return read(at, 1, false); }
    uint32_t le16(size_t at) { return read(at, 2, false); }
    uint32_t le32(size_t at) { return read(at, 4, false); }
    uint32_t be16(size_t at) { return read(at, 2, true); }
    uint32_t be32(size_t at) { return read(at, 4, true); }
    // Builds the value from its most significant byte down, so little-endian data is walked
    // backwards: the bytes 01 02 give 258 through be16 and 513 through le16.
    uint32_t read(size_t at, size_t count, bool bigEndian) {
        if (!has(at, count)) {
            ok = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t from = bigEndian ? i : count - 1 - i;
            value = value << 8 | data[at + from];
        }
        return value;
    }
};

bool png(Bytes b, ImageHeader* out) {
    // Signature, then the IHDR chunk, which must come first.
    if (!b.startsWith(0, "\x89PNG\r\n\x1a\n") || !b.startsWith(12, "IHDR")) return false;
    // The signature takes 8 bytes and the chunk length 4, which puts the IHDR type at 12 and its
    // data, width first, at 16.
    out->width = b.be32(16);
    out->height = b.be32(20);
    return b.ok;
}

bool isStartOfFrame(uint32_t marker) {
    // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
           marker != 0xCC;
}

bool jpeg(Bytes b, ImageHeader* out) {
    if (b.byte(0) != 0xFF || b.byte(1) != 0xD8 || !b.ok) return false;
    size_t at = 2;
    for (;;) {
        // Like the decoder, pass over stray bytes and fill bytes to a marker.
        while (at < b.size && b.data[at] != 0xFF) ++at;
        while (at < b.size && b.data[at] == 0xFF) ++at;
        // Either scan may have stopped at the end of the data; the read then clears ok and the
        // walk ends. Otherwise at is left on the byte after the marker, where a segment keeps its
        // length.
        const uint32_t marker = b.byte(at++);
        // FF 00 is a stuffed data byte, D9 ends the image and DA starts the scan data, so no frame
        // header was found in time.
        if (!b.ok || marker == 0x00 || marker == 0xD9 || marker == 0xDA) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        const uint32_t length = b.be16(at);
        if (isStartOfFrame(marker)) {
            // The segment's length takes 2 bytes and the sample precision 1, so the height stands
            // at 3 and the width after it at 5.
            out->height = b.be16(at + 3);
            out->width = b.be16(at + 5);
            return b.ok;
        }
        // The length counts its own two bytes, so a smaller one is malformed. Since at still
        // points to the length field, adding it lands just past the segment: length 16 at offset 4
        // leads to 20.
        if (!b.ok || length < 2) return false;
        at += length;
    }
}

// Steps over a GIF extension's data sub-blocks; false when they run out.
bool skipSubBlocks(Bytes& b, size_t& at) {
    for (;;) {
        // A sub-block is a count byte and that many data bytes, and a zero count ends the chain. A
        // count that jumps past the data is caught by the next read.
        const uint32_t count = b.byte(at++);
        if (!b.ok) return false;
        if (count == 0) return true;
        at += count;
    }
}

bool gif(Bytes b, ImageHeader* out) {
    if (!b.startsWith(0, "GIF87a") && !b.startsWith(0, "GIF89a")) return false;
    const uint32_t screenWidth = b.le16(6), screenHeight = b.le16(8), flags = b.byte(10);
    // The signature takes 6 bytes and the screen descriptor 7, so whatever follows starts at 13.
    size_t at = 13;
    // The low three bits n stand for 2^(n+1) colours of 3 bytes each: n = 7 gives 3 << 8, or 768
    // bytes.
    if (flags & 0x80) at += size_t(3) << ((flags & 7) + 1);  // global colour table
    // The decoder sizes its picture from the first image descriptor.
    for (;;) {
        const uint32_t block = b.byte(at);
        // This also catches a screen descriptor that was cut short, because ok keeps the earlier
        // failure.
        if (!b.ok) return false;
        if (block == 0x21) {
            // Passes the introducer and the label, which leaves at on the first sub-block's count.
            at += 2;
            if (!skipSubBlocks(b, at)) return false;
        } else if (block == 0x2C) {
            // The frame's left and top offsets fill bytes 1 to 4 of the descriptor, and they are
            // not added to its size.
            out->width = std::max(screenWidth, b.le16(at + 5));
            out->height = std::max(screenHeight, b.le16(at + 7));
            return b.ok;
        } else {
            return false;
        }
    }
}

bool bmp(Bytes b, ImageHeader* out) {
    if (!b.startsWith(0, "BM")) return false;
    // The info header starts with its own size, which tells the layouts apart: 12 means 16-bit
    // sides, 40 or more means signed 32-bit ones.
    const uint32_t infoSize = b.le32(14);
    if (infoSize == 12) {
        out->width = b.le16(18);
        out->height = b.le16(20);
    } else if (infoSize >= 40) {
        // A negative width is passed on as it is; imageSizeRefusal turns it down.
        out->width = int32_t(b.le32(18));
        // A negative height only means the rows are stored top first.
        const int64_t height = int32_t(b.le32(22));
        // Negating in 64 bits matters for -2147483648, whose positive counterpart does not fit in
        // 32.
        out->height = height < 0 ? -height : height;
    } else {
        return false;
    }
    return b.ok;
}

// A PNM header number: whitespace and '#' comments first, then decimal
// digits ended by one more byte; refused where the decoder would overflow.
bool pnmNumber(Bytes& b, size_t& at, int64_t* number) {
    for (;;) {
        if (!b.has(at, 1)) return false;
        const unsigned char c = b.data[at];
        // Stops on the line end without consuming it; the whitespace branch takes it on the next
        // pass.
        if (c == '#') {
            while (b.has(at, 1) && b.data[at] != '\n' && b.data[at] != '\r') ++at;
        } else if (std::isspace(c)) {
            ++at;
        } else {
            break;
        }
    }
    int64_t value = 0;
    if (!std::isdigit(b.data[at])) return false;
    while (b.has(at, 1) && std::isdigit(b.data[at])) {
        // Tested before the multiplication, so value stays within 32 bits: 214748363 may take one
        // more digit, 214748364 may not, and the largest number accepted is 2147483639.
        if (value >= INT32_MAX / 10) return false;
        value = value * 10 + (b.data[at++] - '0');
    }
    *number = value;
    // The ending byte must exist but is not consumed, so the next call meets it as whitespace or
    // as the start of a comment.
    return b.has(at, 1);
}

bool pnm(Bytes b, ImageHeader* out) {
    if (!b.has(0, 2) || b.data[0] != 'P' || b.data[1] < '1' || b.data[1] > '6') return false;
    size_t at = 2;
    // The width must be read first, because at carries the position on to the height: "P6 640 480"
    // and a newline give 640 and 480.
    return pnmNumber(b, at, &out->width) && pnmNumber(b, at, &out->height);
}

bool webp(Bytes b, ImageHeader* out) {
    if (!b.startsWith(0, "RIFF") || !b.startsWith(8, "WEBP")) return false;
    if (b.startsWith(12, "VP8X")) {
        // The canvas sides are stored less one in 24 bits each: FF 03 00 is 1023 and gives 1024.
        out->width = 1 + int64_t(b.read(24, 3, false));
        out->height = 1 + int64_t(b.read(27, 3, false));
    } else if (b.startsWith(12, "VP8L")) {
        // Both sides share this word, 14 bits each and stored less one, so low bits of 639 mean a
        // width of 640.
        const uint32_t bits = b.le32(21);
        if (b.byte(20) != 0x2F) return false;
        out->width = 1 + (bits & 0x3FFF);
        out->height = 1 + ((bits >> 14) & 0x3FFF);
    } else if (b.startsWith(12, "VP8 ")) {
        if (!b.startsWith(23, "\x9d\x01\x2a")) return false;
        // Only the low 14 bits are the side; the upper two carry a scaling hint.
        out->width = b.le16(26) & 0x3FFF;
        out->height = b.le16(28) & 0x3FFF;
    } else {
        return false;
    }
    return b.ok;
}

bool tiff(Bytes b, ImageHeader* out) {
    const bool big = b.startsWith(0, "MM\x00*");
    if (!big && !b.startsWith(0, "II*\x00")) return false;
    auto u16 = [&](size_t at) { return big ? b.be16(at) : b.le16(at); };
    auto u32 = [&](size_t at) { return big ? b.be32(at) : b.le32(at); };
    // The decoder takes the size from the first directory's width and length.
    const size_t directory = u32(4);
    const uint32_t entries = u16(directory);
    // -1 marks a side not seen yet, so a directory without either tag is refused at the end.
    int64_t width = -1, height = -1;
    // Testing ok ends the walk at the first entry past the data, whatever count the directory
    // claims.
    for (uint32_t i = 0; i < entries && b.ok; ++i) {
        // The directory opens with a 2-byte count, then come 12-byte entries: tag, type, value
        // count and, at 8, the value.
        const size_t entry = directory + 2 + size_t(i) * 12;
        const uint32_t tag = u16(entry), type = u16(entry + 2);
        if (tag != 256 && tag != 257) continue;
        if (type != 3 && type != 4) return false;
        // A 16-bit value fills the first two bytes of its field, so reading 32 bits from a
        // big-endian file would turn 640 into 640 << 16.
        const int64_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        (tag == 256 ? width : height) = value;
    }
    out->width = width;
    out->height = height;
    return b.ok && width >= 0 && height >= 0;
}

bool qoi(Bytes b, ImageHeader* out) {
    if (!b.startsWith(0, "qoif") || !b.has(0, 14)) return false;
    out->width = b.be32(4);
    out->height = b.be32(8);
    return b.ok;
}

std::string describeSize(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string describeBytes(size_t bytes) {
    if (bytes < (size_t(1) << 20)) return std::to_string(bytes) + " bytes";
    // Rounds down, so one byte less than 3 MiB reads as 2 MiB.
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

bool readImageHeader(const void* bytes, size_t size, ImageHeader* out) {
    struct Reader {
        ImageFormat format;
        bool (*read)(Bytes, ImageHeader*);
    };
    static const Reader readers[] = {
        {ImageFormat::Png, png},   {ImageFormat::Jpeg, jpeg}, {ImageFormat::Gif, gif},
        {ImageFormat::Bmp, bmp},   {ImageFormat::Pnm, pnm},   {ImageFormat::Webp, webp},
        {ImageFormat::Tiff, tiff}, {ImageFormat::Qoi, qoi},
    };
    *out = ImageHeader();
    // Null bytes count as size 0, so the bounds check fails before the pointer is used.
    const Bytes b{static_cast<const unsigned char*>(bytes), bytes ? size : 0};
    for (const Reader& reader : readers) {
        // A reader may store a side before it fails, so each gets a fresh header and out keeps its
        // defaults unless one succeeds.
        ImageHeader header;
        if (reader.read(b, &header)) {
            header.format = reader.format;
            *out = header;
            return true;
        }
    }
    return false;
}

std::string imageSizeRefusal(int64_t width, int64_t height, int64_t maxTextureSize,
                             size_t bytesLeft) {
    // This comes first because rgbaBytes gives 0 for such sides, which would fit any budget.
    if (width <= 0 || height <= 0) return "it declares " + describeSize(width, height);
    if (width > maxTextureSize || height > maxTextureSize)
        return "it declares " + describeSize(width, height) + ", more than the largest texture (" +
               describeSize(maxTextureSize, maxTextureSize) + ")";
    const size_t bytes = rgbaBytes(width, height);
    if (bytes > bytesLeft)
        return "it declares " + describeSize(width, height) + " (" + describeBytes(bytes) +
               "), more than the " + describeBytes(bytesLeft) +
               " left of the document memory budget";
    return std::string();
}
