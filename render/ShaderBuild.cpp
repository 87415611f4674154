// The GL side of a shader program: reading sources from files, building the
// two shader objects and the program, surfacing compile logs, finding the
// locations of the fixed inputs the renderer feeds ("beat", "sound",
// "resolution", "tex".."tex15", "vp"), and the editor's rebuild, reload and
// save. The GL objects are made once and reused by every rebuild.
//
// Link results are not examined here: a program that fails to link has every
// location at -1, and glUseProgram refuses it, which would leave the previous
// effect's program drawing; the renderer checks the link status and clears
// instead, as for an effect without a shader. Saving writes only
// relative paths inside the working directory, so a document from elsewhere
// cannot make the editor overwrite arbitrary files.
#include <GL/glew.h>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include "document/Files.h"
#include "document/ShaderProgram.h"

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& fragmentFile)
    : vertexPath(vertexFile), fragmentPath(fragmentFile) {
    vertexSource = loadSource(vertexPath);
    fragmentSource = loadSource(fragmentPath);
    createShaders();
    compile();
    link();
}

ShaderProgram::ShaderProgram(const std::string& vertexFile)
    : vertexPath(vertexFile), fragmentPath("resources\\untitled.frag") {
    vertexSource = loadSource(vertexPath);
    createShaders();
    compile();
    link();
}

ShaderProgram::ShaderProgram(std::string vertexFile, std::string vertexText,
                             std::string fragmentFile, std::string fragmentText)
    : vertexSource(std::move(vertexText)),
      fragmentSource(std::move(fragmentText)),
      vertexPath(std::move(vertexFile)),
      fragmentPath(std::move(fragmentFile)) {
    createShaders();
    compile();
    link();
}

std::string ShaderProgram::loadSource(const std::string& path) {
    std::printf("Loading file %s\n", path.c_str());
    uint32_t size = 0;
    void* block = readFileBytes(path, &size);
    if (!block) {
        std::printf("Cannot read file %s\n", path.c_str());
        return std::string();
    }
    // Exactly the bytes read: NUL bytes inside the file stay in the source.
    std::string source(static_cast<const char*>(block), size);
    std::free(block);
    return source;
}

void ShaderProgram::createShaders() {
    vertexShaderId = glCreateShader(GL_VERTEX_SHADER);
    fragmentShaderId = glCreateShader(GL_FRAGMENT_SHADER);
}

static void compileShader(GLuint shader, const std::string& source) {
    const GLchar* text = source.data();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
}

void ShaderProgram::compile() {
    // The fragment shader is reported last, so compileLog describes it; the
    // vertex shader's log reaches standard output only.
    compileShader(vertexShaderId, vertexSource);
    reportCompile(vertexShaderId);
    compileShader(fragmentShaderId, fragmentSource);
    reportCompile(fragmentShaderId);
}

void ShaderProgram::reportCompile(uint32_t shader) {
    char log[1024];
    GLsizei length = 0;
    log[0] = '\0';
    glGetShaderInfoLog(shader, sizeof log, &length, log);
    log[sizeof log - 1] = '\0';
    if (log[0] != '\0') {
        // Driver text: printed as data, never as a format.
        std::printf("%s\n", log);
        compileLog = log;
    } else {
        compileLog = "Compilation successful.";
    }
}

void ShaderProgram::link() {
    programId = glCreateProgram();
    glAttachShader(programId, vertexShaderId);
    glAttachShader(programId, fragmentShaderId);
    glLinkProgram(programId);
    findLocations();
}

void ShaderProgram::findLocations() {
    beatLocation = glGetUniformLocation(programId, "beat");
    soundLocation = glGetUniformLocation(programId, "sound");
    for (int n = 0; n < 16; ++n) {
        char name[16];
        if (n == 0)
            std::snprintf(name, sizeof name, "tex");
        else
            std::snprintf(name, sizeof name, "tex%d", n);
        texLocations[n] = glGetUniformLocation(programId, name);
    }
    resolutionLocation = glGetUniformLocation(programId, "resolution");
    vpLocation = glGetAttribLocation(programId, "vp");
}

void ShaderProgram::recompile() {
    compile();
    glLinkProgram(programId);
    findLocations();
}

void ShaderProgram::reloadSources() {
    vertexSource = loadSource(vertexPath);
    fragmentSource = loadSource(fragmentPath);
}

// A path the editor may write: relative, inside the working directory. Checked
// on the platform form, splitting on both separators so a stored "..\x" is
// caught whatever the conversion does.
static bool isWritablePath(const std::string& storedPath) {
    const std::string path = platformPath(storedPath);
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

static bool saveSource(const std::string& path, const std::string& source) {
    if (!isWritablePath(path)) {
        std::printf("Not saving %s: only relative paths inside the working directory are written\n",
                    path.c_str());
        return false;
    }
    if (!writeFileBytes(path, source.data(), uint32_t(source.size()))) {
        std::printf("Cannot write file %s\n", path.c_str());
        return false;
    }
    return true;
}

bool ShaderProgram::saveSources() {
    const bool vertexSaved = saveSource(vertexPath, vertexSource);
    const bool fragmentSaved = saveSource(fragmentPath, fragmentSource);
    return vertexSaved && fragmentSaved;
}
