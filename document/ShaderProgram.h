// A GLSL program of one vertex and one fragment shader, each with the file it
// comes from and is saved to. The GL work lives in render/ShaderBuild.cpp.
#pragma once
#include <cstdint>
#include <string>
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

    // From two files.
    ShaderProgram(const std::string& vertexPath, const std::string& fragmentPath);
    // From a vertex file and a new, empty "resources\untitled.frag".
    explicit ShaderProgram(const std::string& vertexPath);
    // From stored text (a document record): nothing is read from the paths.
    ShaderProgram(std::string vertexPath, std::string vertexSource, std::string fragmentPath,
                  std::string fragmentSource);

    void write(FILE* file) override;

    static std::string loadSource(const std::string& path);
    void createShaders();
    void compile();
    void reportCompile(uint32_t shader);
    void link();
    void findLocations();
    void recompile();
    void reloadSources();
    // Writes both sources; refuses paths outside the working directory. True
    // when both files were written.
    bool saveSources();
};
