// The rules for the files a document names: the shader files Save may write
// (string work on the stored form, so it holds whatever the platform
// conversion does), and containment in the working directory and the
// document's own directory, judged on real paths.
#include "document/WritablePath.h"
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <vector>
#include "document/Files.h"

namespace {
// Decides which files a document may make the program touch. Shader paths to be saved are judged
// as text, part by part; splitting keeps empty parts so that a doubled separator can be refused.
// For containment, NamedFiles remembers the paths a document brought, resolves such a path to its
// real location when asked, and compares that with the working and document directories.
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

// The length test comes first because the subtraction would wrap around for a text shorter than
// the suffix.
bool endsWith(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Read as unsigned, because bytes from 0x80 up, as in UTF-8 names, could be negative as plain char
// and pass for control characters.
bool hasControlCharacter(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Paths come from documents: printed with control characters masked so a
// report stays one line.
std::string printable(const std::string& path) {
    std::string text = path;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

// The system call succeeds only if the whole path exists, so an empty result also covers a path
// whose last part is yet to be made.
std::string systemRealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string absoluteOf(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return std::string();
    return path.empty() ? std::string(here) : std::string(here) + "/" + path;
}

// The root already ends in a slash, so "/" and "a", "b" give "/a/b", not "//a/b".
std::string joined(const std::string& directory, const std::vector<std::string>& parts) {
    std::string path = directory;
    for (const std::string& part : parts) path += (path == "/" ? "" : "/") + part;
    return path;
}

// "a.doc" gives ".", "/a.doc" gives "/" and "/work/a.doc" gives "/work".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// A bare prefix match is not enough: "/work/docs/a.frag" starts with "/work/doc", but the next
// character is "s", not a slash, so it lies outside. An empty directory must be refused first, as
// it is a prefix of every path.
bool pathWithin(const std::string& path, const std::string& directory) {
    if (directory.empty() || path.compare(0, directory.size(), directory) != 0) return false;
    return path.size() == directory.size() || directory == "/" || path[directory.size()] == '/';
}

const char* namedFileRefusal(const std::string& realPath, const std::vector<std::string>& roots,
                             bool chosen) {
    // Comes before the test for an empty path, so a chosen file is accepted even when its real
    // path cannot be told.
    if (chosen) return nullptr;
    if (realPath.empty()) return "where it leads cannot be told";
    for (const std::string& root : roots)
        if (pathWithin(realPath, root)) return nullptr;
    return "outside the working directory and the document's own directory";
}

// Strips parts off the end until the rest resolves, then puts them back. If only "/work" exists,
// "/work/new/a.frag" loses "a.frag", then "new", and comes back as the real path of "/work" plus
// both.
std::string realPathOf(const std::string& platformPath) {
    std::string existing = absoluteOf(platformPath);
    if (existing.empty()) return existing;
    std::vector<std::string> missing;
    for (;;) {
        const std::string real = systemRealPath(existing);
        if (!real.empty()) return joined(real, missing);
        // Something is there that does not resolve: a dangling symlink, whose
        // target may appear at any time.
        struct stat info;
        // lstat looks at the link itself; stat would follow it and report a dangling link as
        // missing.
        if (lstat(existing.c_str(), &info) == 0) return std::string();
        const size_t slash = existing.rfind('/');
        const std::string part = existing.substr(slash + 1);
        existing = slash == 0 ? "/" : existing.substr(0, slash);
        if (part == "..") return std::string();
        // Parts come off last to first, so each goes in front. Empty and "." parts are dropped to
        // keep the form pathWithin needs.
        if (!part.empty() && part != ".") missing.insert(missing.begin(), part);
    }
}

// The document's directory is resolved once, here, while refusal resolves the working directory on
// each call.
NamedFiles::NamedFiles(const std::vector<std::string>& brought, const std::string& documentName)
    : brought_(brought.begin(), brought.end()),
      documentDirectory_(realPathOf(directoryOf(platformPath(documentName)))) {}

std::string NamedFiles::refusal(const std::string& storedPath, const char* doing) const {
    // A path the document did not bring counts as the user's own, so a default-made NamedFiles,
    // with an empty set, refuses nothing.
    if (!brought_.count(storedPath)) return std::string();
    const std::string real = realPathOf(platformPath(storedPath));
    const char* reason = namedFileRefusal(real, {realPathOf("."), documentDirectory_}, false);
    if (!reason) return std::string();
    const std::string where = real.empty() ? std::string() : "it leads to " + printable(real) + ", ";
    return std::string(doing) + " " + printable(storedPath) + ": " + where + reason;
}
