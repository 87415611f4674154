// Little-endian primitive encodings and the bounded Reader.
#include "document/Encoding.h"
#include <cstring>

namespace {
// Shifts pick the bytes by value, so the result does not depend on the host's byte order:
// 0x11223344 is stored as 44 33 22 11.
void storeU32(unsigned char out[4], uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t floatBits(float value) {
    uint32_t bits;
    // Copying the bits avoids the aliasing violation of a pointer cast; 1.0f becomes 0x3F800000
    // and is then stored like any other u32.
    std::memcpy(&bits, &value, 4);
    return bits;
}
}  // namespace

void writeU32(uint32_t value, FILE* file) {
    unsigned char bytes[4];
    storeU32(bytes, value);
    std::fwrite(bytes, 1, 4, file);
}

void writeF32(float value, FILE* file) { writeU32(floatBits(value), file); }

void writeBool(bool value, FILE* file) {
    const unsigned char byte = value ? 1 : 0;
    std::fwrite(&byte, 1, 1, file);
}

void writeString(const std::string& value, FILE* file) {
    writeBlock(value.data(), static_cast<uint32_t>(value.size()), file);
}

void writeBlock(const void* bytes, uint32_t size, FILE* file) {
    writeU32(size, file);
    // An empty block is just its zero length, so bytes may be null when size is 0.
    if (size > 0) std::fwrite(bytes, 1, size, file);
}

void appendU32(std::vector<unsigned char>& out, uint32_t value) {
    unsigned char bytes[4];
    storeU32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void appendF32(std::vector<unsigned char>& out, float value) { appendU32(out, floatBits(value)); }

void appendBool(std::vector<unsigned char>& out, bool value) { out.push_back(value ? 1 : 0); }

void appendU8(std::vector<unsigned char>& out, uint8_t value) { out.push_back(value); }

void appendString(std::vector<unsigned char>& out, const std::string& value) {
    appendBlock(out, value.data(), static_cast<uint32_t>(value.size()));
}

void appendBlock(std::vector<unsigned char>& out, const void* bytes, uint32_t size) {
    // bytes must not point into out, because appending the length can reallocate the vector and
    // leave the pointer dangling.
    appendU32(out, size);
    const unsigned char* first = static_cast<const unsigned char*>(bytes);
    if (size > 0) out.insert(out.end(), first, first + size);
}

// Null data counts as empty input whatever size says. Neither data nor whole is copied, so both
// must outlive the reader.
Reader::Reader(const void* data, size_t size, const char* whole)
    : data_(static_cast<const unsigned char*>(data)), size_(data ? size : 0), whole_(whole) {}

void Reader::fail(const std::string& reason) {
    if (!failed_) error_ = reason;
    failed_ = true;
}

bool Reader::take(void* out, size_t bytes, const char* what) {
    if (failed_) return false;
    // Comparing with what remains, rather than adding to position_, cannot overflow, since
    // position_ never passes size_. A refused read leaves position_ and out untouched.
    if (bytes > remaining()) {
        fail(std::string(whole_) + " ends inside " + what);
        return false;
    }
    std::memcpy(out, data_ + position_, bytes);
    position_ += bytes;
    return true;
}

bool Reader::readU32(uint32_t& value) {
    unsigned char bytes[4];
    if (!take(bytes, 4, "a 32-bit value")) return false;
    // Each byte is widened to uint32_t first; otherwise it would promote to int, and a top byte of
    // 0x80 or more would be shifted into the sign bit.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
            uint32_t(bytes[3]) << 24;
    return true;
}

bool Reader::readF32(float& value) {
    uint32_t bits;
    if (!readU32(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool Reader::readBool(bool& value) {
    unsigned char byte;
    if (!take(&byte, 1, "a flag")) return false;
    // Any non-zero byte reads as true, so a stored 2 is accepted but would be written back as 1.
    value = byte != 0;
    return true;
}

bool Reader::readU8(uint8_t& value) { return take(&value, 1, "a byte"); }

bool Reader::skipIf(const void* bytes, size_t size) {
    // A mismatch or too few bytes returns false without failing the reader, so the caller can go
    // on reading from the same position.
    if (failed_ || size > remaining() || std::memcmp(data_ + position_, bytes, size) != 0)
        return false;
    position_ += size;
    return true;
}

bool Reader::readBlock(const unsigned char*& bytes, uint32_t& size) {
    uint32_t length;
    if (!readU32(length)) return false;
    // By now the four length bytes are consumed, so remaining() counts only what follows them. On
    // failure bytes and size keep their old values.
    if (length > remaining()) {
        fail("a length of " + std::to_string(length) + " bytes runs past the end (" +
             std::to_string(remaining()) + " bytes left)");
        return false;
    }
    bytes = data_ + position_;
    size = length;
    position_ += length;
    return true;
}

bool Reader::readString(std::string& value) {
    const unsigned char* bytes;
    uint32_t size;
    if (!readBlock(bytes, size)) return false;
    value.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

bool Reader::readCount(uint32_t& count, size_t minItemBytes, const char* what) {
    if (!readU32(count)) return false;
    // Dividing avoids the overflow that count * minItemBytes could reach. With 50 bytes left and
    // items of at least 20, 50 / 20 gives 2, so a count of 3 is refused. A minItemBytes of 0 skips
    // the check and the division by zero.
    if (minItemBytes > 0 && count > remaining() / minItemBytes) {
        fail(std::string("a count of ") + std::to_string(count) + " " + what +
             " cannot fit in the " + std::to_string(remaining()) + " bytes left");
        return false;
    }
    return true;
}
