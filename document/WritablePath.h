// Which stored paths the editor may write on behalf of a document. A document
// can come from anywhere, so the paths it holds must not reach scripts,
// sources or repository files: only shader files inside resources\ qualify.
#pragma once
#include <string>

// Null when storedPath may be written: inside "resources", every part of it
// a plain name (none empty, none starting with a dot, so no "..", ".git" or
// hidden file), no control characters, and a name ending ".vert" or ".frag".
// Otherwise a short reason for the refusal. Either separator counts.
const char* shaderPathRefusal(const std::string& storedPath);
