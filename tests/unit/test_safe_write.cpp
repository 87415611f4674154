// Replacing a file through a temporary file: the old file survives every
// failure byte for byte and no temporary file is left behind.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "document/SafeWrite.h"

namespace {

// Tests run in a fresh temporary directory, hand writeFileSafely a callback that supplies the
// bytes, and then look at what is on disk. put() lays down the earlier state; contents(), modeOf()
// and entries() read back the bytes, the permission bits and the directory listing. The listing is
// compared with an exact set of names, so a leftover temporary file fails a test even when the
// target itself is right.
class SafeWrite : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tarvik-safe-write-XXXXXX";
        dir = mkdtemp(pattern);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    static void put(const std::string& file, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller goes on.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives "", the same as an empty one.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            // Only the two standard entries are skipped, so a temporary file with a leading dot
            // would still be listed.
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
        // readdir returns names in no fixed order; sorting lets the tests compare whole vectors.
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t modeOf(const std::string& file) {
        struct stat info;
        stat(file.c_str(), &info);
        return info.st_mode & 07777;
    }

    // The callback ignores what fwrite returns and reports `result` regardless, so a failed write
    // has to be noticed by writeFileSafely itself. `bytes` is captured by copy because callers
    // pass temporaries.
    static std::function<bool(FILE*)> writing(const std::string& bytes, bool result = true) {
        return [bytes, result](FILE* file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            return result;
        };
    }

    std::string dir;
    std::string reason;
};

}  // namespace

TEST_F(SafeWrite, NewFileGetsTheBytesAndTheUsualPermissions) {
    ASSERT_TRUE(writeFileSafely(path("new.demo"), writing(std::string("a\0b", 3)), reason))
        << reason;
    EXPECT_EQ(contents(path("new.demo")), std::string("a\0b", 3));
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(path("new.demo")), 0666 & ~mask);
    EXPECT_EQ(entries(), std::vector<std::string>{"new.demo"});
}

TEST_F(SafeWrite, ReplacingKeepsTheOldPermissions) {
    // The old text is longer so that overwriting without truncating would leave its tail behind.
    put(path("old.demo"), "old contents, longer than the new ones");
    chmod(path("old.demo").c_str(), 0640);
    ASSERT_TRUE(writeFileSafely(path("old.demo"), writing("new"), reason)) << reason;
    EXPECT_EQ(contents(path("old.demo")), "new");
    EXPECT_EQ(modeOf(path("old.demo")), 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"old.demo"});
}

TEST_F(SafeWrite, AFillThatFailsPartWayLeavesTheOldFile) {
    put(path("doc.demo"), "the user's work");
    EXPECT_FALSE(writeFileSafely(path("doc.demo"), writing("half a docu", false), reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(contents(path("doc.demo")), "the user's work");
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.demo"});
}

// A disk that fills up: the write itself fails while the bytes are flushed.
TEST_F(SafeWrite, AWriteTheSystemRefusesLeavesTheOldFile) {
    put(path("doc.demo"), "the user's work");
    const std::string big(1 << 20, 'x');
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with EFBIG,
    // whose text is checked below.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = writeFileSafely(path("doc.demo"), writing(big), reason);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(contents(path("doc.demo")), "the user's work");
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.demo"});
}

TEST_F(SafeWrite, TargetsThatCannotBeReplacedAreRefusedAndKept) {
    put(path("plain"), "a regular file");
    mkdir(path("folder").c_str(), 0755);
    put(path("folder/inside"), "kept");
    mkfifo(path("pipe").c_str(), 0644);
    struct Case {
        std::string target;
        std::string reason;
    };
    const Case cases[] = {
        {path("plain/under-a-file.demo"), "Not a directory"},
        {path("folder"), "not a regular file"},
        {path("pipe"), "not a regular file"},
        {path("missing/x.demo"), "No such file or directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Cleared so that a message from the previous case cannot satisfy this one.
        reason.clear();
        EXPECT_FALSE(writeFileSafely(c.target, writing("new"), reason)) << c.target;
        EXPECT_EQ(reason, c.reason) << c.target;
    }
    EXPECT_EQ(contents(path("plain")), "a regular file");
    EXPECT_EQ(contents(path("folder/inside")), "kept");
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "pipe", "plain"}));
}

TEST_F(SafeWrite, ReadOnlyFileIsRefusedLikeAPlainOpenWould) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    put(path("ro.demo"), "read only");
    // Renaming over a file needs write permission on the directory, not on the file, so this
    // refusal does not follow from a rename by itself.
    chmod(path("ro.demo").c_str(), 0444);
    EXPECT_FALSE(writeFileSafely(path("ro.demo"), writing("new"), reason));
    EXPECT_EQ(reason, "Permission denied");
    EXPECT_EQ(contents(path("ro.demo")), "read only");
}

TEST_F(SafeWrite, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    put(path("real.demo"), "old");
    // A relative link target is resolved from the link's own directory, not from the working
    // directory.
    ASSERT_EQ(symlink("real.demo", path("link.demo").c_str()), 0);
    ASSERT_TRUE(writeFileSafely(path("link.demo"), writing("new"), reason)) << reason;
    struct stat info;
    // lstat examines the link itself, whereas stat, as in modeOf(), would follow it.
    lstat(path("link.demo").c_str(), &info);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(contents(path("real.demo")), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.demo", "real.demo"}));
}
