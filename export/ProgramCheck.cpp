// Finding which source of a program that did not link failed, and the log
// of that source: the program's stored log keeps only the fragment shader's,
// so each shader object is asked for its own.
#include "export/ProgramCheck.h"
#include <GL/glew.h>
#include "document/ShaderProgram.h"
#include "render/DocumentGl.h"

namespace {
bool compiled(GLuint shader) {
    GLint status = GL_FALSE;
    if (shader != 0) glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log.empty() ? "(the compiler gave no log)" : log;
}

// A source read from a file that is not there is empty: said so, as the
// compiler's "unexpected end of file" would not.
ProgramFailure sourceFailure(const std::string& path, const std::string& source, GLuint shader) {
    const char* what = source.empty() ? " has no source (the file is missing or empty)"
                                      : " does not compile";
    return {path + what, shaderLog(shader)};
}

ProgramFailure failureOf(const ShaderProgram& shader, const ProgramGl& gl) {
    if (!compiled(gl.vertexShader))
        return sourceFailure(shader.vertexPath, shader.vertexSource, gl.vertexShader);
    if (!compiled(gl.fragmentShader))
        return sourceFailure(shader.fragmentPath, shader.fragmentSource, gl.fragmentShader);
    return {shader.vertexPath + " and " + shader.fragmentPath + " do not link", gl.compileLog};
}
}  // namespace

bool findProgramFailure(DocumentGl& gl, const std::vector<const ShaderProgram*>& programs,
                        ProgramFailure& failure) {
    for (const ShaderProgram* shader : programs) {
        const ProgramGl& built = gl.program(*shader);
        if (!built.linked()) return failure = failureOf(*shader, built), true;
    }
    return false;
}
