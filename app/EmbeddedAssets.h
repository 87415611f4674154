// The files compiled into the program: the track played when a document has
// no music, the two cards of the built-in production and its shader sources
// as resources/ held them when the program was built.
#pragma once
#include <cstdint>

extern "C" {
extern const unsigned char embeddedMusic[];
extern const uint64_t embeddedMusicLength;
extern const unsigned char introImage[];
extern const uint32_t introImageLength;
extern const unsigned char outroImage[];
extern const uint32_t outroImageLength;

// A shader file by its name in resources/ ("default.vert").
struct EmbeddedFile {
    const char* name;
    const unsigned char* bytes;
    uint64_t length;
};
extern const EmbeddedFile embeddedShaders[];
extern const uint64_t embeddedShaderCount;
}
