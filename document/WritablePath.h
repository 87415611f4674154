// Which files the program touches on behalf of a document. A document can
// come from anywhere, so the paths it holds must not make the program read,
// follow or overwrite a file of the user's:
//
// - Saving writes only shader files inside resources\ (shaderPathRefusal).
// - Every file a document names (its shader sources and images) is read,
//   followed on disk and written only inside the working directory or the
//   document's own directory, unless the user gave that path in this run of
//   the program (NamedFiles). Containment is judged on real paths, symlinks
//   resolved: a link inside the working directory leading outside is outside.
//
// The rules themselves are string work on paths already resolved, so they are
// tested as tables; resolving is the only part that asks the file system.
#pragma once
#include <set>
#include <string>
#include <vector>

// Null when storedPath may be written: inside "resources", every part of it
// a plain name (none empty, none starting with a dot, so no "..", ".git" or
// hidden file), no control characters, and a name ending ".vert" or ".frag".
// Otherwise a short reason for the refusal. Either separator counts.
const char* shaderPathRefusal(const std::string& storedPath);

// Whether path lies at or below directory. Both absolute and in the form
// realpath gives (no "." or ".." part, no doubled or trailing '/' but the
// root's own).
bool pathWithin(const std::string& path, const std::string& directory);

// The containment rule on real paths: null when the file at realPath may be
// used, else why not. realPath is empty when where the path leads cannot be
// told; roots are the real paths of the directories a document may reach
// (empty ones count for nothing); chosen says the user gave the path in this
// run, which no rule second-guesses.
const char* namedFileRefusal(const std::string& realPath, const std::vector<std::string>& roots,
                             bool chosen);

// The real path a platform path leads to: the longest part of it that
// exists resolved by the system (every symlink followed), the parts that do
// not exist yet appended. Empty when the working directory cannot be told or
// a part that does not exist is "..", whose meaning would depend on what is
// later made there.
std::string realPathOf(const std::string& platformPath);

// The rule for the current document's files.
class NamedFiles {
public:
    // A document made in this run: every path it names was given by its user
    // or by the program itself.
    NamedFiles() = default;
    // A document read from documentName, naming brought (stored paths) as it
    // was read: those are judged; a path that appears later was given in this
    // run (typed into a field, picked).
    NamedFiles(const std::vector<std::string>& brought, const std::string& documentName);

    // Empty when the file at storedPath may be read, followed and written;
    // otherwise one line, starting with doing ("Not reading"), that names the
    // path and where it leads.
    std::string refusal(const std::string& storedPath, const char* doing) const;

private:
    std::set<std::string> brought_;
    std::string documentDirectory_;
};
