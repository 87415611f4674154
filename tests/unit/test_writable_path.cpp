// The rules for the files a document names: the shader files the editor
// writes (only .vert and .frag files inside resources\, never through a dot
// directory), and containment of every read, follow and write in the working
// directory and the document's own directory.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "document/WritablePath.h"
#include "tests/gl/WorkingDirectory.h"

namespace {
struct PathCase {
    std::string path;
    bool writable;
};

const PathCase pathCases[] = {
    {"resources\\default.vert", true},
    {"resources\\untitled.frag", true},
    {"resources/forward.frag", true},
    {"resources\\sub\\deep.vert", true},
    {"resources\\name.with.dots.frag", true},
    {"resources\\a b.frag", true},
    // Outside resources\ .
    {"", false},
    {"default.vert", false},
    {"scripts\\build", false},
    {"scripts\\build.frag", false},
    {".git\\config", false},
    {".git\\hooks\\pre-commit.frag", false},
    {"build\\gl-test-shaders\\saved.frag", false},
    {"Resources\\x.frag", false},
    {"src\\..\\resources\\x.frag", false},
    {"..\\resources\\x.frag", false},
    {"/etc/passwd", false},
    {"/tmp/resources/x.frag", false},
    {"\\resources\\x.frag", false},
    {"C:\\resources\\x.frag", false},
    // Inside, but climbing out, through a dot directory, or hidden.
    {"resources\\..\\scripts\\run.frag", false},
    {"resources/../../x.frag", false},
    {"resources\\.\\x.frag", false},
    {"resources\\.git\\config.frag", false},
    {"resources\\.hidden.frag", false},
    {"resources\\.frag", false},
    {"resources\\sub\\..\\..\\CMakeLists.txt", false},
    // Not a plain shader file name.
    {"resources", false},
    {"resources\\", false},
    {"resources\\\\x.frag", false},
    {"resources\\x.frag\\", false},
    {"resources\\x.FRAG", false},
    {"resources\\x.frag.bak", false},
    {"resources\\x.png", false},
    {"resources\\frag", false},
    {std::string("resources\\x\0.frag", 17), false},
    {std::string("resources\\x.frag\0.sh", 20), false},
    {"resources\\x\n.frag", false},
};
}  // namespace

TEST(WritablePath, OnlyShaderFilesInsideResources) {
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.path);
        const char* refusal = shaderPathRefusal(c.path);
        EXPECT_EQ(refusal == nullptr, c.writable) << (refusal ? refusal : "writable");
    }
}

// The files a document names stay inside the working directory and the
// document's own directory, unless the user gave the path in this run.
TEST(NamedFileRule, InsideAWorkingOrDocumentDirectoryOrChosenInThisRun) {
    const std::vector<std::string> roots = {"/home/u/work", "", "/srv/shared/demo"};
    struct Case {
        std::string realPath;
        bool chosen;
        bool allowed;
    };
    const Case cases[] = {
        {"/home/u/work/resources/a.frag", false, true},
        {"/home/u/work/deep/er/b.png", false, true},
        {"/home/u/work", false, true},
        {"/srv/shared/demo/own.frag", false, true},
        // A name that only starts like a root is beside it, not in it.
        {"/home/u/workshop/a.frag", false, false},
        {"/home/u/work.frag", false, false},
        {"/home/u/secret.txt", false, false},
        {"/home/u", false, false},
        {"/srv/shared/other/x.frag", false, false},
        {"/etc/passwd", false, false},
        {"/", false, false},
        // Where it leads cannot be told.
        {"", false, false},
        // Given by the user in this run.
        {"/etc/passwd", true, true},
        {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.realPath + (c.chosen ? " (chosen)" : ""));
        const char* refusal = namedFileRefusal(c.realPath, roots, c.chosen);
        EXPECT_EQ(refusal == nullptr, c.allowed) << (refusal ? refusal : "allowed");
    }
    EXPECT_EQ(namedFileRefusal("/home/u/work/a.frag", {}, false) != nullptr, true);
    EXPECT_EQ(namedFileRefusal("/anything/at/all", {"/"}, false), nullptr);
}

TEST(NamedFileRule, PathWithinComparesWholeParts) {
    EXPECT_TRUE(pathWithin("/a/b", "/a"));
    EXPECT_TRUE(pathWithin("/a", "/a"));
    EXPECT_TRUE(pathWithin("/a", "/"));
    EXPECT_FALSE(pathWithin("/ab", "/a"));
    EXPECT_FALSE(pathWithin("/a", "/a/b"));
    EXPECT_FALSE(pathWithin("/a", ""));
}

namespace {
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string temporaryDirectory() {
    char pattern[] = "/tmp/tarvik-outside-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}
}  // namespace

// On a real file system: symlinks are followed before judging, a document's
// own directory counts, a path the document did not bring was chosen.
TEST(NamedFiles, JudgesWhereEachBroughtPathLeads) {
    TemporaryWorkingDirectory work;
    const std::string outside = temporaryDirectory();
    const std::string documentDirectory = temporaryDirectory();
    writeText(outside + "/secret.txt", "password");
    writeText(documentDirectory + "/own.frag", "void main() {}");
    writeText("resources/a.frag", "void main() {}");
    std::filesystem::create_symlink(outside + "/secret.txt", "resources/link.frag");
    std::filesystem::create_directory_symlink(outside, "resources/away");
    std::filesystem::create_symlink(outside + "/not-yet.txt", "resources/dangling.frag");
    const std::string up = "..\\" + std::filesystem::path(outside).filename().string();
    struct Case {
        std::string stored;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"resources\\a.frag", true},
        {"resources/a.frag", true},
        {"resources\\missing\\new.frag", true},
        {"not-there-yet.png", true},
        {documentDirectory + "/own.frag", true},
        {up + "\\secret.txt", false},
        {outside + "/secret.txt", false},
        {"resources\\link.frag", false},
        {"resources\\away\\secret.txt", false},
        {"resources\\away\\new.frag", false},
        {"resources\\dangling.frag", false},
        {"resources\\missing\\..\\..\\x.frag", false},
        {"/etc/passwd", false},
    };
    std::vector<std::string> brought;
    for (const Case& c : cases) brought.push_back(c.stored);
    const NamedFiles files(brought, documentDirectory + "/doc.demo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string refusal = files.refusal(c.stored, "Not reading");
        EXPECT_EQ(refusal.empty(), c.allowed) << refusal;
        if (refusal.empty()) continue;
        EXPECT_EQ(refusal.rfind("Not reading " + c.stored + ": ", 0), 0u) << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos);
    }
    EXPECT_NE(files.refusal("resources\\link.frag", "Not reading").find(outside + "/secret.txt"),
              std::string::npos);
    // Paths the document did not bring were given in this run.
    EXPECT_EQ(files.refusal(outside + "/other.txt", "Not reading"), "");
    EXPECT_EQ(NamedFiles().refusal(outside + "/secret.txt", "Not reading"), "");
    std::filesystem::remove_all(outside);
    std::filesystem::remove_all(documentDirectory);
}
