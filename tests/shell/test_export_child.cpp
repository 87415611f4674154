// The editor's Export Demo without the editor: the video's name beside the
// document, the range and arguments handed to the child, the child's output
// read in pieces, the line that reports how it ended, and the process
// handling itself on small stand-in children (/bin/sh scripts): output read
// through the pipe, the exit status, SIGTERM, the reaping, the file handed
// over and the end of a child whose editor is killed.
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "document/Demo.h"
#include "document/Event.h"
#include "rules/ExportChild.h"
#include "editor/ExportDemo.h"

namespace {

TEST(ExportDemo, TheVideoGoesBesideTheDocumentAndNeverOverIt) {
    const struct {
        const char* document;
        const char* video;
    } cases[] = {
        {"untitled.demo", "untitled.mp4"},
        {"content.dat", "content.mp4"},
        {"work/intro.v2.demo", "work/intro.v2.mp4"},
        {"noextension", "noextension.mp4"},
        {"dir.d/noextension", "dir.d/noextension.mp4"},
        {".hidden", ".hidden.mp4"},
        {"clip.mp4", "clip.mp4.mp4"},
        {"a b/c d.demo", "a b/c d.mp4"},
    };
    for (const auto& c : cases) EXPECT_EQ(exportOutputName(c.document), c.video) << c.document;
}

TEST(ExportDemo, TheRangeEndsWithTheLastEventWithinTheRun) {
    const struct {
        const char* what;
        std::vector<std::pair<float, float>> events;
        double end;
        std::optional<float> documentEnd = std::nullopt;
    } cases[] = {
        {"no events", {}, 301.0},
        {"one event", {{0.0f, 2.5f}}, 2.5},
        {"the latest end, not the last in the list", {{4.0f, 64.0f}, {0.0f, 8.0f}}, 64.0},
        {"past the run's end", {{0.0f, 528.0f}}, 301.0},
        {"every event before beat 0", {{-8.0f, -1.0f}}, 301.0},
        {"the document's end before its last event", {{0.0f, 32.0f}}, 8.0, 8.0f},
        {"the document's end past the run's", {{0.0f, 528.0f}}, 400.0, 400.0f},
        {"the document's end without events", {}, 12.5, 12.5f},
    };
    for (const auto& c : cases) {
        Demo demo;
        for (const auto& [start, end] : c.events)
            demo.events.push_back(new Event("e", nullptr, start, end));
        demo.end = c.documentEnd;
        EXPECT_EQ(exportEndBeat(demo), c.end) << c.what;
    }
}

TEST(ExportDemo, ArgumentsNameTheDocumentAfterTheOptionsEnd) {
    const std::vector<std::string> expected = {"tarvik", "--export", "-odd.mp4", "--to",
                                               "2.0999999046325684", "--", "-doc"};
    EXPECT_EQ(exportArguments("-odd.mp4", "-doc", double(2.1f)), expected);
    EXPECT_EQ(std::stod(exportArguments("v.mp4", "d", 1.0 / 3.0)[4]), 1.0 / 3.0);
}

TEST(ExportChildOutput, LinesArriveWholeWhateverThePieces) {
    const std::string output = "frame 1/9  -- fps\r\rtarvik: no\nlast";
    for (size_t piece : {size_t(1), size_t(3), output.size()}) {
        OutputLines lines;
        for (size_t at = 0; at < output.size(); at += piece)
            lines.add(output.data() + at, std::min(piece, output.size() - at));
        std::vector<std::string> got;
        for (std::string line; lines.next(line);) got.push_back(line);
        EXPECT_EQ(got, (std::vector<std::string>{"frame 1/9  -- fps", "tarvik: no"}))
            << "pieces of " << piece;
        EXPECT_EQ(lines.rest(), "last");
        EXPECT_EQ(lines.rest(), "");
    }
}

TEST(ExportChildOutput, ProgressLinesAndOthers) {
    const struct {
        const char* line;
        bool progress;
        int64_t done, total;
    } cases[] = {
        {"frame 120/8336  34.5 fps  3:58 left", true, 120, 8336},
        {"frame 0/55  -- fps  -- left", true, 0, 55},
        {"frame 55/55", true, 55, 55},
        {"frame 56/55  1 fps", false, 0, 0},
        {"frame -1/55", false, 0, 0},
        {"frame 1/", false, 0, 0},
        {"frame 1/5x", false, 0, 0},
        {"frames 1/5", false, 0, 0},
        {"tarvik: Cannot write out.mp4: No space left on device", false, 0, 0},
    };
    for (const auto& c : cases) {
        int64_t done = -7, total = -7;
        EXPECT_EQ(parseProgressLine(c.line, done, total), c.progress) << c.line;
        if (c.progress) {
            EXPECT_EQ(done, c.done) << c.line;
            EXPECT_EQ(total, c.total) << c.line;
        } else {
            EXPECT_EQ(done, -7) << c.line;
        }
    }
}

TEST(ExportChildOutput, TheResultLineSaysHowItEnded) {
    const struct {
        ChildEnd end;
        const char* last;
        const char* text;
    } cases[] = {
        {{false, 0}, "", "Exported a.mp4"},
        {{false, 1}, "tarvik: Cannot write a.mp4: Permission denied",
         "Export of a.mp4 failed (status 1): Cannot write a.mp4: Permission denied"},
        {{false, 2}, "", "Export of a.mp4 failed (status 2)"},
        {{true, SIGKILL}, "", "Export of a.mp4 stopped by signal 9"},
        {{true, SIGSEGV}, "something else", "Export of a.mp4 stopped by signal 11: something else"},
    };
    for (const auto& c : cases) EXPECT_EQ(exportResultText("a.mp4", c.end, c.last), c.text);
}

// Polls as the editor's frames do until the child has ended.
bool pollUntilEnded(ExportChild& child, double seconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (child.poll()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool reaped(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(ExportChildProcess, ReadsBothStreamsAndTheExitStatus) {
    ExportChild child;
    std::string error;
    // Progress on standard error, a message on standard output, both through
    // the one pipe; the arguments arrive as given, spaces and all.
    const std::vector<std::string> arguments = {
        "sh", "-c",
        "printf 'frame 3/10  1 fps\\n' >&2; printf 'tarvik: %s\\n' \"$1\"; exit 3", "sh",
        "it's a $name; `no` shell"};
    ASSERT_TRUE(child.start("/bin/sh", arguments, error)) << error;
    EXPECT_TRUE(child.running());
    std::string refusal;
    EXPECT_FALSE(child.start("/bin/sh", arguments, refusal));
    ASSERT_TRUE(pollUntilEnded(child));
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(child.poll()) << "an ended child reported its end twice";
    EXPECT_EQ(child.done(), 3);
    EXPECT_EQ(child.total(), 10);
    EXPECT_EQ(child.progressLine(), "frame 3/10  1 fps");
    EXPECT_EQ(child.lastLine(), "tarvik: it's a $name; `no` shell");
    EXPECT_FALSE(child.end().signalled);
    EXPECT_EQ(child.end().code, 3);
}

TEST(ExportChildProcess, StopEndsAndReapsARunningChild) {
    ExportChild child;
    std::string error;
    ASSERT_TRUE(child.start("/bin/sh", {"sh", "-c", "exec sleep 60"}, error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(child.poll());
    // A stop that only waited would return a minute later, with the child
    // ended by itself rather than by the signal.
    child.stop();
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(child.end().signalled);
    EXPECT_EQ(child.end().code, SIGTERM);
}

TEST(ExportChildProcess, AChildLeftRunningIsStoppedAndReapedWithItsOwner) {
    pid_t pid = -1;
    {
        ExportChild child;
        std::string error;
        ASSERT_TRUE(child.start("/bin/sh", {"sh", "-c", "echo $$; exec sleep 60"}, error));
        while (child.lastLine().empty() && !child.poll())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pid = std::stoi(child.lastLine());
    }
    EXPECT_TRUE(reaped(pid)) << "the child was left behind";
}

TEST(ExportChildProcess, AProgramThatCannotStartIsRefusedWithTheReason) {
    ExportChild child;
    std::string error;
    EXPECT_FALSE(child.start("/nonexistent/tarvik", {"tarvik"}, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(child.running());
}

TEST(ExportChildProcess, TheGivenFileIsDescriptorThreeAndNothingElseIsOpen) {
    char name[] = "/tmp/tarvik-child-XXXXXX";
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "given\n", 6), 6);
    lseek(file, 0, SEEK_SET);
    // The file is reached through the descriptor alone, its name gone.
    unlink(name);
    ExportChild child;
    std::string error;
    ASSERT_TRUE(child.start("/bin/sh", {"sh", "-c", "cat /proc/self/fd/3; ls /proc/self/fd"},
                            error, file))
        << error;
    close(file);
    ASSERT_TRUE(pollUntilEnded(child));
    EXPECT_EQ(child.end().code, 0);
    // ls lists 0, 1, 2, 3 (the given file) and its own directory handle: the
    // highest is 3 or 4, never a descriptor of ours.
    EXPECT_LE(std::stoi(child.lastLine()), 4);
}

// The editor killed outright: its export is told to stop by SIGTERM. An
// "editor" process of its own starts the child, so the test can kill it.
TEST(ExportChildProcess, AChildIsToldToStopWhenItsEditorIsKilled) {
    char directory[] = "/tmp/tarvik-orphan-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string told = std::string(directory) + "/told";
    const std::string started = std::string(directory) + "/started";
    const std::string script = "trap 'echo stop > " + told + "; exit 0' TERM; echo $$ > " +
                               started + ".part && mv " + started + ".part " + started +
                               "; while :; do sleep 0.05; done";
    const pid_t editor = fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        ExportChild child;
        std::string error;
        if (!child.start("/bin/sh", {"sh", "-c", script}, error)) _exit(1);
        for (;;) pause();
    }
    const auto exists = [](const std::string& path) { return access(path.c_str(), F_OK) == 0; };
    const auto waitFor = [&exists](const std::string& path) {
        for (int i = 0; i < 1000 && !exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return exists(path);
    };
    const bool began = waitFor(started);
    kill(editor, SIGKILL);
    waitpid(editor, nullptr, 0);
    ASSERT_TRUE(began);
    const bool stopped = waitFor(told);
    EXPECT_TRUE(stopped) << "the child was not told its editor had gone";
    // A child that was not told would run on: it goes here.
    pid_t shell = 0;
    if (!stopped && std::ifstream(started) >> shell && shell > 0) kill(shell, SIGKILL);
    std::filesystem::remove_all(directory);
}

}  // namespace
