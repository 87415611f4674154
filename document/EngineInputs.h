// The inputs the engine gives the programs it draws with, in one table: the
// program build looks each name up (render/ShaderBuild.cpp), the draw sets
// them (render/EffectDraw.cpp, render/ShaderToyUniforms.cpp) and the sync
// tracks' name rule reserves them (document/SyncTrack.cpp), so a name added
// here is found, set and kept from tracks at once. Free of GL, since the
// document's rules read it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

// The samplers "tex" to "tex15" read texture units 0 to 15; ShaderToy's
// channels read the first four of them.
constexpr unsigned textureUnitInputs = 16;
constexpr unsigned shaderToyChannels = 4;

// An input's row in engineInputs, and in a program's table of locations.
// The texture units and the channels take consecutive rows from tex and
// iChannel0 (see textureInput and channelInput).
enum class EngineInput : uint8_t {
    beat,
    sound,
    resolution,
    music,
    vp,
    tex,
    iResolution = tex + textureUnitInputs,
    iTime,
    iTimeDelta,
    iFrameRate,
    iFrame,
    iChannelTime,
    iChannelResolution,
    iMouse,
    iDate,
    iSampleRate,
    iChannel0,
    count = iChannel0 + shaderToyChannels,
};
constexpr size_t engineInputCount = size_t(EngineInput::count);

constexpr EngineInput textureInput(unsigned unit) {
    return EngineInput(unsigned(EngineInput::tex) + unit);
}
constexpr EngineInput channelInput(unsigned channel) {
    return EngineInput(unsigned(EngineInput::iChannel0) + channel);
}

struct EngineInputEntry {
    const char* name;
    // The GLSL type the engine sets it as; arraySize > 0 for an array.
    const char* type;
    unsigned arraySize = 0;
    // A vertex attribute rather than a uniform.
    bool attribute = false;
};

// In EngineInput's order.
inline constexpr EngineInputEntry engineInputs[] = {
    {"beat", "float"},
    {"sound", "int"},
    {"resolution", "vec2"},
    // The music texture without wiring, on a unit past the texture units.
    {"music", "sampler2D"},
    // The full-window quad's corners, in clip space.
    {"vp", "vec3", 0, true},
    {"tex", "sampler2D"},
    {"tex1", "sampler2D"},
    {"tex2", "sampler2D"},
    {"tex3", "sampler2D"},
    {"tex4", "sampler2D"},
    {"tex5", "sampler2D"},
    {"tex6", "sampler2D"},
    {"tex7", "sampler2D"},
    {"tex8", "sampler2D"},
    {"tex9", "sampler2D"},
    {"tex10", "sampler2D"},
    {"tex11", "sampler2D"},
    {"tex12", "sampler2D"},
    {"tex13", "sampler2D"},
    {"tex14", "sampler2D"},
    {"tex15", "sampler2D"},
    {"iResolution", "vec3"},
    {"iTime", "float"},
    {"iTimeDelta", "float"},
    {"iFrameRate", "float"},
    {"iFrame", "int"},
    {"iChannelTime", "float", 4},
    {"iChannelResolution", "vec3", 4},
    {"iMouse", "vec4"},
    {"iDate", "vec4"},
    {"iSampleRate", "float"},
    {"iChannel0", "sampler2D"},
    {"iChannel1", "sampler2D"},
    {"iChannel2", "sampler2D"},
    {"iChannel3", "sampler2D"},
};
static_assert(std::size(engineInputs) == engineInputCount, "one row per EngineInput");

constexpr const EngineInputEntry& engineInput(EngineInput input) {
    return engineInputs[size_t(input)];
}

// Names a ShaderToy header declares that the engine does not set: its entry
// point and mainImage's parameters.
inline constexpr const char* shaderToyHeaderNames[] = {"main", "mainImage", "fragColor",
                                                       "fragCoord"};
