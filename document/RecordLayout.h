// The byte layout of each document record, written once for every place the
// encoder (document/DocumentEncoder.cpp) sends a record: a stdio stream
// (Save), memory (tests and the fuzz target) or a hash. A sink is any type
// with u32, f32, flag, string and block.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "document/Encoding.h"

struct FileSink {
    FILE* file;
    void u32(uint32_t value) { writeU32(value, file); }
    void f32(float value) { writeF32(value, file); }
    void flag(bool value) { writeBool(value, file); }
    void string(const std::string& value) { writeString(value, file); }
    void block(const void* bytes, uint32_t size) { writeBlock(bytes, size, file); }
};

struct MemorySink {
    std::vector<unsigned char>& out;
    void u32(uint32_t value) { appendU32(out, value); }
    void f32(float value) { appendF32(out, value); }
    void flag(bool value) { appendBool(out, value); }
    void string(const std::string& value) { appendString(out, value); }
    void block(const void* bytes, uint32_t size) { appendBlock(out, bytes, size); }
};

template <typename Sink>
void putEventRecord(Sink& out, uint32_t effectKey, float start, float end,
                    const std::string& name) {
    out.u32(effectKey);
    out.f32(start);
    out.f32(end);
    out.string(name);
}

// textureIds and effectKeys: any containers of u32, in list order.
template <typename Sink, typename Ids, typename Keys>
void putEffectRecord(Sink& out, const Ids& textureIds, const Keys& effectKeys, uint32_t shaderKey,
                     const std::string& name, bool feedback) {
    out.u32(static_cast<uint32_t>(textureIds.size()));
    for (uint32_t id : textureIds) out.u32(id);
    out.u32(static_cast<uint32_t>(effectKeys.size()));
    for (uint32_t key : effectKeys) out.u32(key);
    out.u32(shaderKey);
    out.string(name);
    out.flag(feedback);
}

// Paths and sources interleave: the order differs from the fields'.
template <typename Sink>
void putShaderRecord(Sink& out, const std::string& vertexPath, const std::string& vertexSource,
                     const std::string& fragmentPath, const std::string& fragmentSource) {
    out.string(vertexPath);
    out.string(vertexSource);
    out.string(fragmentPath);
    out.string(fragmentSource);
}

template <typename Sink>
void putTextureRecord(Sink& out, const std::string& name, const void* image, uint32_t size) {
    out.string(name);
    out.block(image, size);
}
