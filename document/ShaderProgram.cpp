// ShaderProgram's files: reading both sources (at construction and on the
// editor's reload) and saving them.
//
// Saving writes only shader files inside resources\ (document/WritablePath.h):
// a document from elsewhere must not make the editor overwrite other files.
// Given the rule for a document's files, reading and saving also stay where
// it lets them.
// A missing resources\ is made; a missing directory inside it is not.
// Each file is replaced whole or not at all (document/SafeWrite.h).
#include "document/ShaderProgram.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include "document/Files.h"
#include "document/SafeWrite.h"
#include "document/WritablePath.h"

namespace {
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
    stripByteOrderMark(*source);
    return true;
}

void addLine(std::string* lines, const std::string& line) {
    if (!lines) return;
    if (!lines->empty()) *lines += '\n';
    *lines += line;
}

// Why a source may not be written to path, or an empty text.
std::string saveRefusal(const std::string& path, const NamedFiles* files) {
    if (const char* reason = shaderPathRefusal(path))
        return "Not saving " + printable(path) + ": " + reason;
    if (files) {
        const std::string refusal = files->refusal(path, "Not saving");
        if (!refusal.empty()) return refusal;
    }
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

void stripByteOrderMark(std::string& source) {
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
}

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& fragmentFile)
    : vertexPath(vertexFile), fragmentPath(fragmentFile) {
    vertexSource = loadSource(vertexPath);
    fragmentSource = loadSource(fragmentPath);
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

bool ShaderProgram::reloadSources(std::string* problem, const NamedFiles* files) {
    if (problem) problem->clear();
    bool readBoth = true;
    for (auto [path, source] : {std::pair{&vertexPath, &vertexSource},
                                std::pair{&fragmentPath, &fragmentSource}}) {
        std::string line = files ? files->refusal(*path, "Not reading") : std::string();
        if (!line.empty())
            std::printf("%s\n", line.c_str());
        else if (readSource(*path, source, &line))
            continue;
        addLine(problem, line + "; the text loaded before is kept");
        readBoth = false;
    }
    return readBoth;
}

bool ShaderProgram::saveSources(std::string* problem, const NamedFiles* files) {
    if (problem) problem->clear();
    bool refused = false;
    for (const std::string* path : {&vertexPath, &fragmentPath}) {
        const std::string refusal = saveRefusal(*path, files);
        if (refusal.empty()) continue;
        std::printf("%s\n", refusal.c_str());
        addLine(problem, refusal);
        refused = true;
    }
    if (refused) return false;
    // A program made where the built-in shaders came from the program's own
    // copies: resources\ itself may not exist yet (only it is made; the paths
    // were checked to lie inside it).
    mkdir("resources", 0755);
    const bool vertexSaved = writeSource(vertexPath, vertexSource, problem);
    const bool fragmentSaved = writeSource(fragmentPath, fragmentSource, problem);
    return vertexSaved && fragmentSaved;
}
