// A shader program's GL objects and the create/destroy pair that makes
// them from the program's sources (render/ShaderBuild.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include "document/EngineInputs.h"
#include "render/TrackUniforms.h"

struct ShaderProgram;

// A shader program's GL objects. program names the last program that linked
// and stays 0 until a link succeeds: a rebuild that fails leaves the running
// program in place, and a program that never linked draws like an effect
// without a shader.
struct ProgramGl {
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    // Where the linked program keeps each engine input, by EngineInput; -1
    // for one it does not use.
    std::array<int32_t, engineInputCount> locations = noLocations();
    // The unit of "music": past the texture units when the driver has one,
    // else none (-1).
    int32_t musicUnit = -1;
    // Resolved at the first draw after each link.
    TrackUniforms tracks;
    // Result of the last compile and link, as the shader editor shows it.
    std::string compileLog;
    // What standard output last got of this program's compile and of its
    // link. A log is printed only when it differs: with auto recompile every
    // keystroke rebuilds, and one error would fill the terminal. A clean
    // result empties them, so an error that comes back is printed again.
    std::string printedCompileLog;
    std::string printedLinkLog;

    bool linked() const { return program != 0; }
    int32_t location(EngineInput input) const { return locations[size_t(input)]; }
    static std::array<int32_t, engineInputCount> noLocations() {
        std::array<int32_t, engineInputCount> none;
        none.fill(-1);
        return none;
    }
};

// Builds (compiles both sources and links) the program's GL objects.
void buildProgram(ProgramGl& gl, const ShaderProgram& shader);
void compileProgram(ProgramGl& gl, const ShaderProgram& shader);
void linkProgram(ProgramGl& gl);
void destroyProgram(ProgramGl& gl);
