// The primitive encodings of document files: u32, f32, bool, string and byte
// block, all little-endian whatever the host, with no framing or padding.
//
// Writers append to a stdio stream and check nothing. Reading goes through a
// Reader over bytes already in memory: every read says whether it succeeded,
// a failed Reader stays failed, and a length is never trusted beyond the
// bytes that remain, so no read uses a value it did not get and no allocation
// exceeds what the input could fill.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

void writeU32(uint32_t value, FILE* file);
void writeF32(float value, FILE* file);
void writeBool(bool value, FILE* file);
void writeString(const std::string& value, FILE* file);
void writeBlock(const void* bytes, uint32_t size, FILE* file);

// Byte-level forms of the same encodings, for building and checking images
// of records in memory.
void appendU32(std::vector<unsigned char>& out, uint32_t value);
void appendF32(std::vector<unsigned char>& out, float value);
void appendBool(std::vector<unsigned char>& out, bool value);
void appendU8(std::vector<unsigned char>& out, uint8_t value);
void appendString(std::vector<unsigned char>& out, const std::string& value);
void appendBlock(std::vector<unsigned char>& out, const void* bytes, uint32_t size);

class Reader {
public:
    // whole names what the bytes are in reasons ("file ends inside ...").
    Reader(const void* data, size_t size, const char* whole = "file");

    bool readU32(uint32_t& value);
    bool readF32(float& value);
    bool readBool(bool& value);
    bool readU8(uint8_t& value);
    bool readString(std::string& value);
    // A length-prefixed block: points into the reader's data, no copy.
    bool readBlock(const unsigned char*& bytes, uint32_t& size);
    // A count of items that each take at least minItemBytes: fails when the
    // rest of the input could not hold that many.
    bool readCount(uint32_t& count, size_t minItemBytes, const char* what);
    // Consumes the bytes when they come next; else reads nothing.
    bool skipIf(const void* bytes, size_t size);

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    size_t position() const { return position_; }
    size_t remaining() const { return size_ - position_; }
    // Marks the reader failed with a reason; the first reason is kept.
    void fail(const std::string& reason);

private:
    bool take(void* out, size_t bytes, const char* what);

    const unsigned char* data_;
    size_t size_;
    const char* whole_;
    size_t position_ = 0;
    bool failed_ = false;
    std::string error_;
};
