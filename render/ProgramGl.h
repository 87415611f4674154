// A shader program's GL objects and the create/destroy pair that makes
// them from the program's sources (render/ShaderBuild.cpp).
#pragma once
#include <cstdint>
#include <string>
#include "render/ShaderToyLocations.h"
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
    int32_t beatLocation = -1;
    int32_t soundLocation = -1;
    int32_t texLocations[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t resolutionLocation = -1;
    // "uniform sampler2D music;": the music texture without wiring, on a
    // unit past "tex".."tex15" when the driver has one, else none (-1).
    int32_t musicLocation = -1;
    int32_t musicUnit = -1;
    int32_t vpLocation = -1;
    ShaderToyLocations shaderToy;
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
};

// Builds (compiles both sources and links) the program's GL objects.
void buildProgram(ProgramGl& gl, const ShaderProgram& shader);
void compileProgram(ProgramGl& gl, const ShaderProgram& shader);
void linkProgram(ProgramGl& gl);
void destroyProgram(ProgramGl& gl);
