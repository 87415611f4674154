// ShaderProgram's files: sources read byte for byte, reloads that keep the
// text of files that cannot be read, and saving confined to shader files
// inside resources\ (made when missing) that replaces a file whole or not at
// all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "document/ShaderProgram.h"
#include "document/WritablePath.h"
#include "tests/TextLines.h"
#include "tests/gl/WorkingDirectory.h"

namespace {

// Runs ShaderProgram on real files in a temporary working directory and compares the texts it
// holds, the files on disk and the lines it prints. Program paths are mostly written with
// backslashes, while the tests create and read the same files with forward slashes, so the
// translation is exercised throughout. Saving is expected to judge both paths before writing: a
// refused path stops both files, but a write that fails stops only its own. Output is captured
// around the calls, and the message handed back is checked against it.
const char* const passThroughVertex =
    "#version 150\nin vec3 vp;\nvoid main() { gl_Position = vec4(vp, 1.0); }\n";
const std::string redFragment = "void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const std::string greenFragment = "void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// A missing file reads as "", so tests that care whether a file exists ask the filesystem
// separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ShaderSources, LoadSourceKeepsEveryByteAndReportsAMissingFile) {
    // The explicit length carries the text past the embedded NUL, where a plain literal would end.
    const std::string bytes("void main() {}\0\x01 tail", 20);
    TemporaryWorkingDirectory directory;
    std::ofstream("resources/nul.frag", std::ios::binary) << bytes;
    testing::internal::CaptureStdout();
    const std::string loaded = ShaderProgram::loadSource("resources\\nul.frag");
    const std::string missing = ShaderProgram::loadSource("resources\\missing.frag");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, bytes);
    // A missing file and an empty one return the same text; only the printed line tells them
    // apart.
    EXPECT_EQ(missing, "");
    EXPECT_EQ(out.find("Loading file resources\\nul.frag\n"), 0u) << out;
    EXPECT_EQ(countLines(out, "Loading file"), 2u) << out;
    // Exactly one more line, naming the file that could not be read.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    EXPECT_NE(out.rfind("missing.frag"), out.find("Loading file resources\\missing"))
        << out;
}

// Windows editors often begin a file with a UTF-8 byte-order mark; the
// compiler would drop everything after it, so reading drops the mark alone.
TEST(ShaderSources, ALeadingByteOrderMarkIsNotPartOfTheSource) {
    TemporaryWorkingDirectory directory;
    std::ofstream("resources/marked.frag", std::ios::binary) << "\xEF\xBB\xBF" << redFragment;
    std::ofstream("resources/marked.vert", std::ios::binary) << "\xEF\xBB\xBF" << passThroughVertex;
    // The capture also covers the constructor and the reload below, which print their own loading
    // lines.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ShaderProgram::loadSource("resources\\marked.frag"), redFragment);
    ShaderProgram program("resources\\marked.vert", "resources\\marked.frag");
    EXPECT_EQ(program.vertexSource, passThroughVertex);
    // The new text differs from the first, so the check after the reload proves that the file was
    // read again and its mark dropped on that path too.
    std::ofstream("resources/marked.frag", std::ios::binary) << "\xEF\xBB\xBF" << greenFragment;
    EXPECT_TRUE(program.reloadSources());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(program.fragmentSource, greenFragment);
    // Saved back without it.
    EXPECT_TRUE(program.saveSources());
    EXPECT_EQ(readFile("resources/marked.frag"), greenFragment);
}

TEST(ShaderProgramFiles, ReloadKeepsTheTextOfAFileThatCannotBeRead) {
    // The vertex file changes while the fragment file disappears, so one reload has to take a new
    // text and keep an old one.
    const std::string changedVertex = std::string(passThroughVertex) + "// changed\n";
    TemporaryWorkingDirectory directory;
    std::ofstream("resources/keep.vert") << passThroughVertex;
    std::ofstream("resources/keep.frag") << redFragment;
    const std::string fragmentPath = "resources\\keep.frag";
    ShaderProgram program("resources\\keep.vert", fragmentPath);
    std::ofstream("resources/keep.vert") << changedVertex;
    std::filesystem::remove("resources/keep.frag");

    std::string problem;
    testing::internal::CaptureStdout();
    // The result is false if either file fails, even though the other text has been updated.
    EXPECT_FALSE(program.reloadSources(&problem));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program.vertexSource, changedVertex);
    EXPECT_EQ(program.fragmentSource, redFragment);
    EXPECT_NE(problem.find(fragmentPath), std::string::npos) << problem;
    // The message has no line break, so it can be shown as a single line.
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    // Both files are attempted; a failure on one does not skip the other.
    EXPECT_EQ(countLines(out, "Loading file"), 2u) << out;

    std::ofstream("resources/keep.frag") << greenFragment;
    EXPECT_TRUE(program.reloadSources(&problem));
    // `problem` still held the earlier failure, so a successful reload has to empty it.
    EXPECT_EQ(problem, "");
    EXPECT_EQ(program.fragmentSource, greenFragment);
}

// A document's path leading outside the working directory and the document's
// own directory is neither read by a reload (the shader editor's Load) nor
// written by a Save: one line names it, and the text stays.
TEST(ShaderProgramFiles, ReloadAndSaveKeepToWhereTheDocumentsRuleLets) {
    TemporaryWorkingDirectory directory;
    // The secret sits beside the working directory: its name is the directory's own path with a
    // suffix, which makes it a sibling and not a child.
    const std::string secret = directory.path() + "-secret.txt";
    std::ofstream(secret) << "password";
    std::ofstream("resources/own.vert") << passThroughVertex;
    const std::string away = directory.path() + "-away";
    std::filesystem::create_directory(away);
    std::filesystem::create_directory_symlink(away, "resources/away");
    // The same file as `secret`, reached by a relative path with a backslash. The loop thus tries
    // both a climb out of the directory and an absolute path.
    const std::string foreign = "..\\" + std::filesystem::path(secret).filename().string();
    for (const std::string& fragmentPath : {foreign, secret}) {
        SCOPED_TRACE(fragmentPath);
        // This constructor takes the texts directly. "old vertex" differs from what is on disk, so
        // the reload can be seen to replace it while the fragment stays.
        ShaderProgram program("resources\\own.vert", "old vertex", fragmentPath, redFragment);
        const NamedFiles files({program.vertexPath, fragmentPath}, "doc.demo");
        std::string problem;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(program.reloadSources(&problem, &files));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(program.vertexSource, passThroughVertex);
        EXPECT_EQ(program.fragmentSource, redFragment);
        // The refusal comes before any attempt to load, so no loading line may name the path.
        EXPECT_EQ(countLines(out, "Loading file " + fragmentPath), 0u) << out;
        EXPECT_EQ(countLines(out, "Not reading " + fragmentPath + ": "), 1u) << out;
        EXPECT_NE(problem.find(fragmentPath), std::string::npos) << problem;
    }
    // Save: resources\away leads outside, through a symlink.
    ShaderProgram program("resources\\own.vert", passThroughVertex, "resources\\away\\x.frag",
                          greenFragment);
    // The path itself has no ".." and starts in resources, so only resolving the symlink shows
    // where it leads.
    const NamedFiles files({program.vertexPath, program.fragmentPath}, "doc.demo");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.saveSources(nullptr, &files));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLines(out, "Not saving resources\\away\\x.frag: it leads to " + away), 1u)
        << out;
    EXPECT_FALSE(std::filesystem::exists(away + "/x.frag"));
    // Both lie outside the temporary working directory, so the test removes them itself.
    std::filesystem::remove(secret);
    std::filesystem::remove_all(away);
}

TEST(ShaderProgramFiles, SaveWritesBothSourcesOnlyAsShaderFilesInsideResources) {
    TemporaryWorkingDirectory directory;
    std::filesystem::create_directories("scripts");
    std::filesystem::create_directories(".git");
    std::ofstream("scripts/build") << "#!/bin/sh\n";
    std::ofstream(".git/config") << "[core]\n";
    // The process id keeps test runs going on at the same time from sharing this file.
    const std::string outside = "/tmp/tarvik-unit-test-" + std::to_string(getpid()) + ".frag";
    struct Case {
        std::string vertexPath;
        std::string fragmentPath;
        bool written;
    };
    // The first two rows differ only in the slash used. Each refused row pairs one bad path with
    // one acceptable path, so it also shows that the acceptable file is not written alone. The bad
    // paths cover another directory, a climb out through "..", an absolute path and a wrong
    // extension.
    const std::vector<Case> cases = {
        {"resources\\saved.vert", "resources\\saved.frag", true},
        {"resources/saved.vert", "resources/saved.frag", true},
        {"scripts\\build", "resources\\saved.frag", false},
        {".git\\config", "resources\\saved.frag", false},
        {"resources\\saved.vert", "resources\\..\\scripts\\build", false},
        {"resources\\saved.vert", "..\\escape.frag", false},
        {"resources\\saved.vert", outside, false},
        {"resources\\saved.vert", "resources\\notes.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertexPath + " + " + c.fragmentPath);
        // Files left by the previous row would make a refused row look written, or a written row
        // pass without writing.
        std::filesystem::remove("resources/saved.vert");
        std::filesystem::remove("resources/saved.frag");
        ShaderProgram program(c.vertexPath, passThroughVertex, c.fragmentPath, greenFragment);
        std::string problem;
        testing::internal::CaptureStdout();
        const bool saved = program.saveSources(&problem);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(saved, c.written);
        if (c.written) {
            EXPECT_EQ(readFile("resources/saved.vert"), passThroughVertex);
            EXPECT_EQ(readFile("resources/saved.frag"), greenFragment);
            EXPECT_EQ(out, "");
            EXPECT_EQ(problem, "");
        } else {
            // Nothing at all is written, and the refusal is one line.
            EXPECT_FALSE(std::filesystem::exists("resources/saved.vert"));
            EXPECT_FALSE(std::filesystem::exists("resources/saved.frag"));
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            // The message handed back is the printed line without its newline.
            EXPECT_EQ(problem + "\n", out);
        }
    }
    // These were named as save targets above and must still hold their original text.
    EXPECT_EQ(readFile("scripts/build"), "#!/bin/sh\n");
    EXPECT_EQ(readFile(".git/config"), "[core]\n");
    EXPECT_FALSE(std::filesystem::exists("../escape.frag"));
    EXPECT_FALSE(std::filesystem::exists(outside));

    // Started where there was no resources/: Save makes it, only for a
    // program it writes.
    std::filesystem::remove_all("resources");
    // The fragment path is acceptable but the vertex path is not. Creating the directory before
    // judging both would leave an empty resources behind.
    ShaderProgram refused("scripts\\build", passThroughVertex, "resources\\a.frag", redFragment);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(refused.saveSources());
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists("resources"));
    ShaderProgram fresh("resources\\default.vert", passThroughVertex, "resources\\untitled.frag",
                        redFragment);
    EXPECT_TRUE(fresh.saveSources());
    EXPECT_EQ(readFile("resources/untitled.frag"), redFragment);
    EXPECT_EQ(readFile("resources/default.vert"), passThroughVertex);
}

TEST(ShaderProgramFiles, SaveRefusesAFifoAndGoesOnPastAFileThatCannotBeWritten) {
    TemporaryWorkingDirectory directory;
    ASSERT_EQ(mkfifo("resources/pipe.frag", 0600), 0);
    // A reader keeps a wrongly allowed write from blocking the test, and sees it.
    const int reader = open("resources/pipe.frag", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ShaderProgram program("resources\\ok.vert", passThroughVertex, "resources\\pipe.frag",
                          greenFragment);
    std::string problem;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.saveSources(&problem));
    testing::internal::GetCapturedStdout();
    char byte;
    // With nothing written, read gives 0 when there is no writer, or -1 when one has the pipe open
    // but sent nothing. A result of 1 would mean that shader text reached the pipe.
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
    // The vertex path was fine, but the refused fragment stops the whole save.
    EXPECT_FALSE(std::filesystem::exists("resources/ok.vert"));
    EXPECT_NE(problem.find("resources\\pipe.frag"), std::string::npos) << problem;

    // This path stays inside resources with a shader extension, so it is not refused; the write
    // itself fails because its directory does not exist. Unlike a refusal, that still lets the
    // fragment be saved.
    program.vertexPath = "resources\\missing\\ok.vert";
    program.fragmentPath = "resources\\ok.frag";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.saveSources(&problem));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile("resources/ok.frag"), greenFragment);
    EXPECT_EQ(problem.find("Cannot write file resources\\missing\\ok.vert"), 0u) << problem;
    EXPECT_EQ(problem + "\n", out);
}

// A write cut short (here by a file size limit, as a full disk would) must
// leave the file that was there, not a truncated one; nor may a temporary
// file remain beside it.
TEST(ShaderProgramFiles, SaveThatFailsHalfWayLeavesTheOldFile) {
    TemporaryWorkingDirectory directory;
    std::ofstream("resources/kept.vert") << passThroughVertex;
    std::ofstream("resources/kept.frag") << greenFragment;
    // 64 KiB is 65536 bytes, sixteen times the 4096-byte limit set below, so neither source can be
    // written in full.
    const std::string longer(64 * 1024, '/');
    ShaderProgram program("resources\\kept.vert", longer, "resources\\kept.frag", longer);

    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // The hard limit stays as it was, so the soft one can be raised again without privileges.
    small.rlim_cur = 4096;
    // Without this the signal sent at the limit would end the test process instead of letting the
    // write return an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string problem;
    testing::internal::CaptureStdout();
    const bool saved = program.saveSources(&problem);
    const std::string out = testing::internal::GetCapturedStdout();
    // The limit holds for the whole process, so it is lifted before the checks and before later
    // tests write files.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile("resources/kept.vert"), passThroughVertex);
    EXPECT_EQ(readFile("resources/kept.frag"), greenFragment);
    // Two lines, one for each file: the second is still tried after the first has failed.
    EXPECT_EQ(countLines(out, "Cannot write file resources\\kept."), 2u) << out;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("resources")) {
        (void)entry;
        ++files;
    }
    // Just the two originals; a third entry would be a temporary file left behind.
    EXPECT_EQ(files, 2u);
}

}  // namespace
