// Where a linked program keeps the ShaderToy inputs, found at link time by
// render/ShaderToyUniforms.h and read at every draw; -1 for an input the
// program does not use. Plain data, so the draw code needs no GL query.
#pragma once
#include <cstdint>

struct ShaderToyLocations {
    int32_t resolution = -1;
    int32_t time = -1;
    int32_t timeDelta = -1;
    int32_t frameRate = -1;
    int32_t frame = -1;
    int32_t channelTime = -1;
    int32_t channelResolution = -1;
    int32_t mouse = -1;
    int32_t date = -1;
    int32_t sampleRate = -1;
    // iChannel0 to iChannel3: an image bound on a unit that the program
    // samples this way is given in ShaderToy's layout.
    int32_t channels[4] = {-1, -1, -1, -1};
};
