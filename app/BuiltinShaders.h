// The built-in production's shader sources: the files in resources/ when they
// are there, so editing them still changes the production, else the copies
// compiled into the program, so it plays from any working directory.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "app/EmbeddedAssets.h"

// The copy inside the program of a stored path ("resources\default.vert"),
// or none.
const EmbeddedFile* embeddedShader(const std::string& storedPath);

// Reads each path once and remembers which sources came from the program.
class BuiltinShaderSources {
public:
    // The file's text when it can be read (with the "Loading file" line
    // every source read prints), else the copy inside the program; a path
    // with neither is read as any source would be (empty, with its reason).
    const std::string& source(const std::string& storedPath);
    // One line naming what came from the program, when anything did.
    void reportCopies() const;

private:
    std::map<std::string, std::string> sources_;
    std::vector<std::string> copied_;
};
