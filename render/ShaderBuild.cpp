// Shader programs in GL: building the two shader objects and the program of
// a ProgramGl, surfacing compile and link logs, and finding the locations of
// the engine's inputs (document/EngineInputs.h). Reading and saving the
// sources is the document's (document/ShaderProgram.cpp).
//
// Every link builds a new program object from the two shader objects and
// swaps it in only when it links. GL keeps no usable program after a failed
// link, so relinking in place would leave effects drawing with whatever
// program happened to be current; live coding needs the last good shader to
// keep running while the user types. New shader objects for each compile do
// not disturb a program already linked from the old ones. A log reaches
// standard output when it differs from the one printed before for the same
// program; the shader editor shows every one.
#include <GL/glew.h>
#include <cstdio>
#include "document/ShaderProgram.h"
#include "render/ProgramGl.h"

namespace {
const char* const successText = "Compilation successful.";

// A leading byte-order mark (a document from elsewhere may hold one) is
// skipped: the compiler would otherwise drop the whole source.
void compileShader(GLuint shader, const std::string& source) {
    const size_t skip = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const GLchar* text = source.data() + skip;
    const GLint length = GLint(source.size() - skip);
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

// The shader's compile log; empty for a clean compile.
std::string shaderLog(GLuint shader) {
    char log[1024];
    GLsizei length = 0;
    log[0] = '\0';
    glGetShaderInfoLog(shader, sizeof log, &length, log);
    log[sizeof log - 1] = '\0';
    return log;
}

// Prints log when it is not what was printed last in its place.
void printChanged(std::string& printed, const std::string& log) {
    if (log == printed) return;
    printed = log;
    // Driver text: printed as data, never as a format.
    if (!log.empty()) std::printf("%s\n", log.c_str());
}

// Every engine input the program declares, looked up from the one table.
void findLocations(ProgramGl& gl) {
    for (size_t row = 0; row < engineInputCount; ++row) {
        const EngineInputEntry& input = engineInputs[row];
        gl.locations[row] = input.attribute ? glGetAttribLocation(gl.program, input.name)
                                            : glGetUniformLocation(gl.program, input.name);
    }
    GLint units = 0;
    if (gl.location(EngineInput::music) != -1) glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    gl.musicUnit = units > GLint(textureUnitInputs) ? GLint(textureUnitInputs) : -1;
    gl.tracks = TrackUniforms{};
}

}  // namespace

void buildProgram(ProgramGl& gl, const ShaderProgram& shader) {
    compileProgram(gl, shader);
    linkProgram(gl);
}

// Fresh shader objects every time: Mesa's shader cache skips the compile of
// a source it has seen and leaves a reused object's old log in place, so a
// typo put right showed the typo's error. A program already linked keeps
// the old objects alive until it goes.
void compileProgram(ProgramGl& gl, const ShaderProgram& shader) {
    if (gl.vertexShader != 0) glDeleteShader(gl.vertexShader);
    if (gl.fragmentShader != 0) glDeleteShader(gl.fragmentShader);
    gl.vertexShader = glCreateShader(GL_VERTEX_SHADER);
    gl.fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    // compileLog describes the fragment shader; the vertex shader's log
    // reaches standard output only, before the fragment shader's.
    compileShader(gl.vertexShader, shader.vertexSource);
    const std::string vertexLog = shaderLog(gl.vertexShader);
    compileShader(gl.fragmentShader, shader.fragmentSource);
    const std::string fragmentLog = shaderLog(gl.fragmentShader);
    gl.compileLog = fragmentLog.empty() ? successText : fragmentLog;
    const char* const between = !vertexLog.empty() && !fragmentLog.empty() ? "\n" : "";
    printChanged(gl.printedCompileLog, vertexLog + between + fragmentLog);
}

void linkProgram(ProgramGl& gl) {
    std::string log;
    const GLuint candidate = linkNewProgram(gl.vertexShader, gl.fragmentShader, &log);
    if (candidate == 0) {
        // The compile may have passed while the link did not (no main, an
        // input the vertex shader lacks): the link log says why nothing changed.
        printChanged(gl.printedLinkLog, log);
        gl.compileLog = gl.compileLog == successText ? log : gl.compileLog + "\n" + log;
        return;
    }
    gl.printedLinkLog.clear();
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
