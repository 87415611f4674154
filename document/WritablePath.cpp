// The writable-path rule for shader sources saved by the editor. Pure string
// work on the stored form, so it holds whatever the platform conversion does.
#include "document/WritablePath.h"
#include <vector>

namespace {
std::vector<std::string> splitParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = path.find_first_of("/\\", start);
        parts.push_back(path.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool hasControlCharacter(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}
}  // namespace

const char* shaderPathRefusal(const std::string& storedPath) {
    // A NUL would also end the name early when the file is opened.
    if (hasControlCharacter(storedPath)) return "the path holds control characters";
    const std::vector<std::string> parts = splitParts(storedPath);
    if (parts.size() < 2 || parts.front() != "resources")
        return "shader files are written only inside resources\\";
    for (const std::string& part : parts) {
        if (part.empty()) return "the path has an empty part";
        if (part[0] == '.') return "no part of the path may start with a dot";
    }
    const std::string& name = parts.back();
    if (!endsWith(name, ".vert") && !endsWith(name, ".frag"))
        return "only .vert and .frag files are written";
    return nullptr;
}
