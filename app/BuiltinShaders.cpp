// Where each built-in shader source comes from. A file on disk always wins:
// it is what the user edits. The one line about copies replaces the "Cannot
// read file" line and the link errors each missing file used to cause.
#include "app/BuiltinShaders.h"
#include <cstdio>
#include <cstring>
#include "document/Files.h"
#include "document/ShaderProgram.h"

namespace {
const char* const resourcesPrefix = "resources\\";

bool readableOnDisk(const std::string& storedPath) {
    FILE* file = openRegularFile(platformPath(storedPath), nullptr);
    if (!file) return false;
    std::fclose(file);
    return true;
}
}  // namespace

const EmbeddedFile* embeddedShader(const std::string& storedPath) {
    const size_t prefix = std::strlen(resourcesPrefix);
    if (storedPath.compare(0, prefix, resourcesPrefix) != 0) return nullptr;
    const std::string name = storedPath.substr(prefix);
    for (uint64_t i = 0; i < embeddedShaderCount; ++i)
        if (name == embeddedShaders[i].name) return &embeddedShaders[i];
    return nullptr;
}

const std::string& BuiltinShaderSources::source(const std::string& storedPath) {
    const auto found = sources_.find(storedPath);
    if (found != sources_.end()) return found->second;
    std::string& text = sources_[storedPath];
    const EmbeddedFile* copy = embeddedShader(storedPath);
    if (copy && !readableOnDisk(storedPath)) {
        text.assign(reinterpret_cast<const char*>(copy->bytes), size_t(copy->length));
        copied_.push_back(copy->name);
    } else {
        text = ShaderProgram::loadSource(storedPath);
    }
    return text;
}

void BuiltinShaderSources::reportCopies() const {
    if (copied_.empty()) return;
    std::string what;
    if (copied_.size() > 1 && copied_.size() == sources_.size()) {
        what = "the built-in production's shaders";
    } else {
        for (const std::string& name : copied_) what += (what.empty() ? "" : ", ") + name;
    }
    std::printf("resources\\ does not hold %s: using the %s inside the program\n", what.c_str(),
                copied_.size() > 1 ? "copies" : "copy");
    std::fflush(stdout);
}
