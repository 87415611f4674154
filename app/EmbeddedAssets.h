// The files compiled into the program: the track played when a document has
// no music, and the two cards of the built-in production.
#pragma once
#include <cstdint>

extern "C" {
extern const unsigned char embeddedMusic[];
extern const uint64_t embeddedMusicLength;
extern const unsigned char introImage[];
extern const uint32_t introImageLength;
extern const unsigned char outroImage[];
extern const uint32_t outroImageLength;
}
