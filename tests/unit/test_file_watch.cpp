// Following files on disk: the settle rule on made-up times, the program's
// own writes, and the inotify watcher on real files changed in every way an
// editor or a checkout changes them, each reported once, after its last
// write, never half-written.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "rules/FileChanges.h"
#include "rules/FileWatcher.h"
#include "document/Demo.h"

namespace {

using Files = std::vector<std::string>;

TEST(DocumentFiles, BothSourcesOfEveryProgramAndEveryImageOnceInDocumentOrder) {
    Demo demo;
    for (const char* fragment : {"resources\\a.frag", "resources\\b.frag"})
        demo.shaders.push_back(new ShaderProgram("resources\\default.vert", "", fragment, ""));
    demo.shaders.push_back(new ShaderProgram("", "", "resources\\a.frag", ""));
    demo.textures.push_back(new Texture("resources\\card.png", new ByteBuffer(nullptr, 0)));
    demo.textures.push_back(new Texture("", new ByteBuffer(nullptr, 0)));
    EXPECT_EQ(documentFiles(demo), (Files{"resources\\default.vert", "resources\\a.frag",
                                          "resources\\b.frag", "resources\\card.png"}));
    EXPECT_EQ(documentFiles(Demo()), Files());
}

TEST(ChangeSettle, AFileIsTakenOnceItsWritesHaveSettled) {
    const uint32_t settle = ChangeSettle::settleMs;
    struct Heard {
        FileEvent event;
        uint32_t atMs;
    };
    struct Case {
        const char* what;
        std::vector<Heard> heard;
        uint32_t takenAtMs;
    };
    const Case cases[] = {
        {"closed by its writer", {{FileEvent::Closed, 0}}, settle},
        {"renamed over", {{FileEvent::MovedIn, 0}}, settle},
        {"written in two pieces with a long pause, then closed",
         {{FileEvent::Written, 0}, {FileEvent::Written, 900}, {FileEvent::Closed, 1500}},
         1500 + settle},
        {"deleted, created and written again",
         {{FileEvent::Removed, 0}, {FileEvent::Created, 5}, {FileEvent::Written, 6},
          {FileEvent::Closed, 20}},
         20 + settle},
        {"deleted only", {{FileEvent::Removed, 0}}, settle},
        {"written by a writer that never closes", {{FileEvent::Written, 0}},
         ChangeSettle::openWriteMs},
    };
    for (const Case& c : cases) {
        ChangeSettle rule;
        for (const Heard& heard : c.heard) {
            EXPECT_EQ(rule.takeSettled(heard.atMs), Files()) << c.what;
            rule.note("f", heard.event, heard.atMs);
        }
        EXPECT_EQ(rule.takeSettled(c.takenAtMs - 1), Files()) << c.what;
        EXPECT_EQ(rule.takeSettled(c.takenAtMs), Files{"f"}) << c.what;
        EXPECT_EQ(rule.takeSettled(c.takenAtMs + 10000), Files()) << c.what;
        EXPECT_FALSE(rule.waiting()) << c.what;
    }
}

TEST(ChangeSettle, ManyFilesTouchedAtOnceAreEachTakenOnce) {
    ChangeSettle rule;
    for (int round = 0; round < 3; ++round)
        for (const char* file : {"b", "a", "c"}) rule.note(file, FileEvent::Closed, round);
    rule.note("d", FileEvent::Closed, 30);
    EXPECT_EQ(rule.takeSettled(2 + ChangeSettle::settleMs), (Files{"a", "b", "c"}));
    EXPECT_EQ(rule.takeSettled(30 + ChangeSettle::settleMs), Files{"d"});
}

TEST(ChangeSettle, TicksThatWrapAroundStillSettle) {
    ChangeSettle rule;
    rule.note("f", FileEvent::Closed, 0xfffffff0u);
    EXPECT_EQ(rule.takeSettled(5), Files());
    EXPECT_EQ(rule.takeSettled(0xfffffff0u + ChangeSettle::settleMs), Files{"f"});
}

TEST(OwnWrites, OnlyTheBytesLastWrittenToThatFileAreOwn) {
    OwnWrites own;
    EXPECT_FALSE(own.holdsOwn("a", ""));
    own.wrote("a", "void main() {}");
    EXPECT_TRUE(own.holdsOwn("a", "void main() {}"));
    EXPECT_FALSE(own.holdsOwn("a", "void main() {} "));
    EXPECT_FALSE(own.holdsOwn("b", "void main() {}"));
    own.wrote("a", "second");
    EXPECT_FALSE(own.holdsOwn("a", "void main() {}"));
    EXPECT_TRUE(own.holdsOwn("a", "second"));
}

uint32_t nowMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvik-watch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/shader.frag";
        put(file, before);
        put(dir + "/other.frag", before);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Polls the watcher for ms as a frame loop does; each report comes with
    // the file's bytes as they were when it was reported.
    void pollFor(FileWatcher& watcher, int ms) {
        const uint32_t start = nowMs();
        while (nowMs() - start < uint32_t(ms)) {
            for (const std::string& stored : watcher.settled(nowMs()))
                reports.push_back(stored + ": " + contents(file));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }

    std::string dir, file;
    const std::string before = "old\n", after = "void main() { new(); }\n";
    std::vector<std::string> reports;
};

TEST_F(FileWatcherTest, EveryWayAFileChangesIsReportedOnceWithItsFinalBytes) {
    // Each step is done, then the watcher polled for its pause.
    struct Step {
        std::function<void(const std::string& file, const std::string& bytes)> act;
        int pauseMs;
    };
    const auto inPlace = [](const std::string& f, const std::string& b) { put(f, b); };
    const auto renamedOver = [](const std::string& f, const std::string& b) {
        put(f + ".tmp~", b);
        std::filesystem::rename(f + ".tmp~", f);
    };
    const auto removed = [](const std::string& f, const std::string&) {
        std::filesystem::remove(f);
    };
    FILE* open = nullptr;
    const auto firstHalf = [&open](const std::string& f, const std::string& b) {
        open = std::fopen(f.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size() / 2, open);
        std::fflush(open);
    };
    const auto secondHalf = [&open](const std::string&, const std::string& b) {
        std::fwrite(b.data() + b.size() / 2, 1, b.size() - b.size() / 2, open);
        std::fclose(open);
    };
    struct Case {
        const char* what;
        const std::string& startsAs;
        std::vector<Step> steps;
        bool reported;
    };
    // The same bytes written again are reported too: whether they change
    // anything is for whoever takes them (editor/FileReload.h).
    const Case cases[] = {
        {"written in place", before, {{inPlace, 0}}, true},
        {"written in two pieces with a pause", before, {{firstHalf, 150}, {secondHalf, 0}}, true},
        {"replaced by rename", before, {{renamedOver, 0}}, true},
        // At once, as a checkout does: a pause past the settle time would be
        // two changes, the first of them a missing file.
        {"deleted, then created", before, {{removed, 0}, {inPlace, 0}}, true},
        {"written again with the same bytes", after, {{inPlace, 0}}, true},
        {"another file of its directory written", before,
         {{[this](const std::string&, const std::string& b) { put(dir + "/other.frag", b); }, 0}},
         false},
    };
    for (const Case& c : cases) {
        put(file, c.startsAs);
        FileWatcher watcher;
        ASSERT_TRUE(watcher.active());
        watcher.watch({file});
        reports.clear();
        for (const Step& step : c.steps) {
            step.act(file, after);
            pollFor(watcher, step.pauseMs);
        }
        pollFor(watcher, 300);
        const Files expected = c.reported ? Files{file + ": " + after} : Files();
        EXPECT_EQ(reports, expected) << c.what;
    }
}

TEST_F(FileWatcherTest, ABackslashPathIsFollowedAndEverySpellingOfAFileIsReported) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_directory("resources");
    put("resources/x.frag", before);
    FileWatcher watcher;
    watcher.watch({"resources\\x.frag", "./resources/x.frag", "resources\\missing\\y.frag"});
    put("resources/x.frag", after);
    file = dir + "/resources/x.frag";
    pollFor(watcher, 300);
    EXPECT_EQ(reports, (Files{"resources\\x.frag: " + after, "./resources/x.frag: " + after}));

    // Followed no more once the document stops naming it.
    watcher.watch({});
    reports.clear();
    put("resources/x.frag", before);
    pollFor(watcher, 200);
    EXPECT_EQ(reports, Files());
    std::filesystem::current_path(previous);
}

// A checkout, `rsync --delete` or a user replaces the whole directory: the
// files in the new one are followed as before, however often it happens, and
// whether the directory is back at once or only later.
TEST_F(FileWatcherTest, ADirectoryDeletedOrMovedAndMadeAgainIsFollowedAgain) {
    namespace fs = std::filesystem;
    const std::string resources = dir + "/resources";
    file = resources + "/x.frag";
    const auto removed = [&] { fs::remove_all(resources); };
    const auto movedAway = [&] {
        fs::remove_all(dir + "/old");
        fs::rename(resources, dir + "/old");
    };
    struct Case {
        const char* what;
        std::function<void()> away;
        int pauseMs;  // before the directory is made again
    };
    const Case cases[] = {
        {"deleted and made again at once", removed, 0},
        {"deleted and made again later", removed, 300},
        {"moved away and made again", movedAway, 0},
        {"moved away and made again later", movedAway, 300},
    };
    for (const Case& c : cases) {
        fs::create_directories(resources);
        put(file, before);
        FileWatcher watcher;
        watcher.watch({file});
        // Twice in a row: following again must survive the next replacement.
        for (int round = 0; round < 2; ++round) {
            const std::string bytes = after + std::to_string(round);
            c.away();
            pollFor(watcher, c.pauseMs);
            fs::create_directory(resources);
            put(file, bytes);
            reports.clear();
            pollFor(watcher, 400);
            EXPECT_EQ(reports, Files{file + ": " + bytes}) << c.what << ", round " << round;
        }
        // The directory moved away is no longer what is followed.
        if (fs::exists(dir + "/old")) {
            reports.clear();
            put(dir + "/old/x.frag", "moved");
            pollFor(watcher, 200);
            EXPECT_EQ(reports, Files()) << c.what;
        }
        fs::remove_all(resources);
        fs::remove_all(dir + "/old");
    }
}

TEST_F(FileWatcherTest, AFileWhoseDirectoriesAreNotThereYetIsFollowedOnceTheyAre) {
    file = dir + "/a/b/y.frag";
    FileWatcher watcher;
    watcher.watch({file});
    std::filesystem::create_directory(dir + "/a");
    pollFor(watcher, 100);
    std::filesystem::create_directory(dir + "/a/b");
    put(file, after);
    pollFor(watcher, 400);
    EXPECT_EQ(reports, Files{file + ": " + after});
}

}  // namespace
