// A GLSL program of one vertex and one fragment shader, each with the file it
// comes from and is saved to. Plain data: the shader objects, the linked
// program, its locations and its compile log belong to the render-side owner
// of its document (render/DocumentGl.h).
#pragma once
#include <string>

class NamedFiles;

struct ShaderProgram {
    std::string vertexSource;
    std::string fragmentSource;
    std::string vertexPath;
    std::string fragmentPath;

    // From two files.
    ShaderProgram(const std::string& vertexPath, const std::string& fragmentPath);
    // From stored text (a document record): nothing is read from the paths.
    ShaderProgram(std::string vertexPath, std::string vertexSource, std::string fragmentPath,
                  std::string fragmentSource);
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    virtual ~ShaderProgram() = default;

    // The file's bytes less a leading byte-order mark; an empty text when it
    // cannot be read.
    static std::string loadSource(const std::string& path);
    // Reads both sources again. A file that cannot be read, or that files
    // (when given) refuses, keeps its old text; the reason goes to problem
    // (one line per file). False then.
    bool reloadSources(std::string* problem = nullptr, const NamedFiles* files = nullptr);
    // Writes both sources, or nothing when either path is not a shader file
    // inside resources\, is refused by files (when given) or names something
    // other than a regular file. The reason goes to problem (one line per
    // file). True when both were written.
    bool saveSources(std::string* problem = nullptr, const NamedFiles* files = nullptr);
};

// Removes a leading UTF-8 byte-order mark. Editors on Windows often begin a file
// with one; GLSL compilers do not skip it and silently lose the whole source.
void stripByteOrderMark(std::string& source);
