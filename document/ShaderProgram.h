// A GLSL program of one vertex and one fragment shader, each with the file it
// comes from and is saved to. The GL work lives in render/ShaderBuild.cpp.
//
// programId names the last program that linked, and stays 0 until a link
// succeeds: a rebuild that fails leaves the running program in place, and a
// program that never linked draws like an effect without a shader.
#pragma once
#include <cstdint>
#include <string>
#include "document/ShaderToyLocations.h"
#include "document/Writable.h"

struct ShaderProgram : IWritable {
    std::string vertexSource;
    std::string fragmentSource;
    std::string vertexPath;
    std::string fragmentPath;
    // Run-time state, never written.
    std::string compileLog;
    uint32_t vertexShaderId = 0;
    uint32_t fragmentShaderId = 0;
    uint32_t programId = 0;
    int32_t beatLocation = -1;
    int32_t soundLocation = -1;
    int32_t texLocations[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t resolutionLocation = -1;
    int32_t vpLocation = -1;
    ShaderToyLocations shaderToy;

    // From two files.
    ShaderProgram(const std::string& vertexPath, const std::string& fragmentPath);
    // From a vertex file and a new, empty "resources\untitled.frag".
    explicit ShaderProgram(const std::string& vertexPath);
    // From stored text (a document record): nothing is read from the paths.
    ShaderProgram(std::string vertexPath, std::string vertexSource, std::string fragmentPath,
                  std::string fragmentSource);
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    virtual ~ShaderProgram();

    void write(FILE* file) override;

    // True once a link has succeeded: there is a program to draw with.
    bool linked() const { return programId != 0; }

    // The file's bytes; an empty text when it cannot be read.
    static std::string loadSource(const std::string& path);
    void createShaders();
    void destroyShaders();
    void compile();
    void reportCompile(uint32_t shader);
    // Builds a new program from the two shader objects; it replaces programId
    // only when it links, otherwise the link log joins compileLog.
    void link();
    void destroyProgram();
    void findLocations();
    // compile, then link: the editor's rebuild.
    void recompile();
    // Reads both sources again. A file that cannot be read keeps its old
    // text; the reason goes to problem (one line per file). False then.
    bool reloadSources(std::string* problem = nullptr);
    // Writes both sources, or nothing when either path is not a shader file
    // inside resources\ or names something other than a regular file. The
    // reason goes to problem (one line per file). True when both were written.
    bool saveSources(std::string* problem = nullptr);
};
