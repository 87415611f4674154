// The document root: the timeline, the effects, the shader programs, the
// loaded images and the music. The Demo owns everything in its collections;
// references between objects are plain pointers that need not point into
// them (a removed effect may still be played).
#pragma once
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "document/ShaderProgram.h"
#include "document/Texture.h"
#include "document/Writable.h"

struct Demo : IWritable {
    std::vector<Event*> events;
    std::vector<Effect*> effects;
    std::vector<ShaderProgram*> shaders;
    std::vector<Texture*> textures;
    ByteBuffer* music = nullptr;

    Demo() = default;

    // The effect of the first event (in array order) with start <= beat < end;
    // none when no event covers the beat or the covering event has none.
    Effect* effectAt(float beat) const;
    // That event itself; none when no event covers the beat.
    const Event* eventAt(float beat) const;

    void write(FILE* file) override;
};
