// The track a document plays: its own music when it has some, else the one
// compiled into the program. The player and the export both ask here, so
// what is heard live and what is exported never differ.
#pragma once
#include <cstddef>
#include <memory>
#include "document/ByteBuffer.h"

class Demo;

struct MusicBytes {
    // The document's bytes, kept alive by whoever plays them; none for the
    // embedded track, which lives as long as the program.
    std::shared_ptr<ByteBuffer> owner;
    const void* bytes = nullptr;
    size_t size = 0;
};

MusicBytes documentMusic(const Demo* demo);
