// Shader programs: reading sources from files, building the two shader
// objects and the program of a ProgramGl, surfacing compile and link logs,
// finding the locations of the fixed inputs the renderer feeds ("beat",
// "sound", "resolution", "tex".."tex15", "vp"), and the editor's reload and
// save.
//
// Every link builds a new program object from the two shader objects and
// swaps it in only when it links. GL keeps no usable program after a failed
// link, so relinking in place would leave effects drawing with whatever
// program happened to be current; live coding needs the last good shader to
// keep running while the user types. Recompiling the shader objects does not
// disturb a program already linked from them.
//
// Saving writes only shader files inside resources\ (document/WritablePath.h):
// a document from elsewhere must not make the editor overwrite other files.
// Each file is replaced whole or not at all (document/SafeWrite.h).
#include <GL/glew.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include "document/Files.h"
#include "document/SafeWrite.h"
#include "document/ShaderProgram.h"
#include "document/WritablePath.h"
#include "render/ShaderToyUniforms.h"
#include "render/DocumentGl.h"

namespace {
const char* const successText = "Compilation successful.";

// Paths come from documents: printed with control characters masked so a
// report stays one line.
std::string printable(const std::string& path) {
    std::string text = path;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

std::string withReason(const std::string& line, int error) {
    return error != 0 ? line + ": " + std::strerror(error) : line;
}

// Prints "Loading file", then the bytes, or one line saying why not.
bool readSource(const std::string& path, std::string* source, std::string* problem) {
    std::printf("Loading file %s\n", path.c_str());
    uint32_t size = 0;
    errno = 0;
    void* block = readFileBytes(path, &size);
    if (!block) {
        const std::string line = withReason("Cannot read file " + printable(path), errno);
        std::printf("%s\n", line.c_str());
        if (problem) *problem = line;
        return false;
    }
    // Exactly the bytes read: NUL bytes inside the file stay in the source.
    source->assign(static_cast<const char*>(block), size);
    std::free(block);
    return true;
}

void compileShader(GLuint shader, const std::string& source) {
    const GLchar* text = source.data();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
}

// A new program from the two shaders, or 0 with the link log in log.
GLuint linkNewProgram(GLuint vertexShader, GLuint fragmentShader, std::string* log) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return program;
    char text[1024];
    text[0] = '\0';
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    text[sizeof text - 1] = '\0';
    *log = text[0] != '\0' ? text : "Link failed.";
    glDeleteProgram(program);
    return 0;
}

// The shader's compile log, printed, or the text of a clean compile.
std::string compileReport(GLuint shader) {
    char log[1024];
    GLsizei length = 0;
    log[0] = '\0';
    glGetShaderInfoLog(shader, sizeof log, &length, log);
    log[sizeof log - 1] = '\0';
    if (log[0] == '\0') return successText;
    // Driver text: printed as data, never as a format.
    std::printf("%s\n", log);
    return log;
}

void findLocations(ProgramGl& gl) {
    gl.beatLocation = glGetUniformLocation(gl.program, "beat");
    gl.soundLocation = glGetUniformLocation(gl.program, "sound");
    for (int n = 0; n < 16; ++n) {
        char name[16];
        if (n == 0)
            std::snprintf(name, sizeof name, "tex");
        else
            std::snprintf(name, sizeof name, "tex%d", n);
        gl.texLocations[n] = glGetUniformLocation(gl.program, name);
    }
    gl.resolutionLocation = glGetUniformLocation(gl.program, "resolution");
    gl.vpLocation = glGetAttribLocation(gl.program, "vp");
    gl.shaderToy = findShaderToyLocations(gl.program);
}

void addLine(std::string* lines, const std::string& line) {
    if (!lines) return;
    if (!lines->empty()) *lines += '\n';
    *lines += line;
}

// Why a source may not be written to path, or an empty text.
std::string saveRefusal(const std::string& path) {
    if (const char* reason = shaderPathRefusal(path))
        return "Not saving " + printable(path) + ": " + reason;
    // Opening a FIFO for writing would block the program; a directory or a
    // device is not a source file either.
    struct stat info;
    if (stat(platformPath(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return "Not saving " + printable(path) + ": it is not a regular file";
    return std::string();
}

// Through a temporary file renamed over the old one, as the document's Save:
// a write that fails half-way leaves the file that was there.
bool writeSource(const std::string& path, const std::string& source, std::string* problem) {
    std::string reason;
    const auto fill = [&source](FILE* file) {
        return source.empty() ||
               std::fwrite(source.data(), 1, source.size(), file) == source.size();
    };
    if (writeFileSafely(platformPath(path), fill, reason)) return true;
    const std::string line = "Cannot write file " + printable(path) + ": " + reason;
    std::printf("%s\n", line.c_str());
    addLine(problem, line);
    return false;
}
}  // namespace

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& fragmentFile)
    : vertexPath(vertexFile), fragmentPath(fragmentFile) {
    vertexSource = loadSource(vertexPath);
    fragmentSource = loadSource(fragmentPath);
}

ShaderProgram::ShaderProgram(const std::string& vertexFile)
    : vertexPath(vertexFile), fragmentPath("resources\\untitled.frag") {
    vertexSource = loadSource(vertexPath);
}

ShaderProgram::ShaderProgram(std::string vertexFile, std::string vertexText,
                             std::string fragmentFile, std::string fragmentText)
    : vertexSource(std::move(vertexText)),
      fragmentSource(std::move(fragmentText)),
      vertexPath(std::move(vertexFile)),
      fragmentPath(std::move(fragmentFile)) {}

std::string ShaderProgram::loadSource(const std::string& path) {
    std::string source;
    readSource(path, &source, nullptr);
    return source;
}

void buildProgram(ProgramGl& gl, const ShaderProgram& shader) {
    compileProgram(gl, shader);
    linkProgram(gl);
}

void compileProgram(ProgramGl& gl, const ShaderProgram& shader) {
    if (gl.vertexShader == 0) gl.vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (gl.fragmentShader == 0) gl.fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    // The fragment shader is reported last, so compileLog describes it; the
    // vertex shader's log reaches standard output only.
    compileShader(gl.vertexShader, shader.vertexSource);
    gl.compileLog = compileReport(gl.vertexShader);
    compileShader(gl.fragmentShader, shader.fragmentSource);
    gl.compileLog = compileReport(gl.fragmentShader);
}

void linkProgram(ProgramGl& gl) {
    std::string log;
    const GLuint candidate = linkNewProgram(gl.vertexShader, gl.fragmentShader, &log);
    if (candidate == 0) {
        // The compile may have passed while the link did not (no main, an
        // input the vertex shader lacks): the link log says why nothing changed.
        std::printf("%s\n", log.c_str());
        gl.compileLog = gl.compileLog == successText ? log : gl.compileLog + "\n" + log;
        return;
    }
    if (gl.program != 0) glDeleteProgram(gl.program);
    gl.program = candidate;
    findLocations(gl);
}

void destroyProgram(ProgramGl& gl) {
    // A program still in use is only flagged by glDeleteProgram, and its
    // shaders with it: the last draw's program would outlive its document.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (gl.program != 0 && GLuint(current) == gl.program) glUseProgram(0);
    if (gl.program != 0) glDeleteProgram(gl.program);
    if (gl.vertexShader != 0) glDeleteShader(gl.vertexShader);
    if (gl.fragmentShader != 0) glDeleteShader(gl.fragmentShader);
    gl.program = 0;
    gl.vertexShader = 0;
    gl.fragmentShader = 0;
}

bool ShaderProgram::reloadSources(std::string* problem) {
    if (problem) problem->clear();
    bool readBoth = true;
    for (auto [path, source] : {std::pair{&vertexPath, &vertexSource},
                                std::pair{&fragmentPath, &fragmentSource}}) {
        std::string line;
        if (readSource(*path, source, &line)) continue;
        addLine(problem, line + "; the text loaded before is kept");
        readBoth = false;
    }
    return readBoth;
}

bool ShaderProgram::saveSources(std::string* problem) {
    if (problem) problem->clear();
    bool refused = false;
    for (const std::string* path : {&vertexPath, &fragmentPath}) {
        const std::string refusal = saveRefusal(*path);
        if (refusal.empty()) continue;
        std::printf("%s\n", refusal.c_str());
        addLine(problem, refusal);
        refused = true;
    }
    if (refused) return false;
    const bool vertexSaved = writeSource(vertexPath, vertexSource, problem);
    const bool fragmentSaved = writeSource(fragmentPath, fragmentSource, problem);
    return vertexSaved && fragmentSaved;
}
