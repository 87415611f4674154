// Whole-file reads and writes, stored paths becoming platform paths, and
// names that are not regular files refused before reading without blocking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Files.h"
#include "document/MemoryBudget.h"

namespace {
// mkdtemp overwrites the six X's in place, so the pattern has to be a writable local array rather
// than a pointer to a literal. Returning std::string copies the name out before the array goes
// away. Each call creates a new directory, so tests share no files.
std::string tempDir() {
    char pattern[] = "/tmp/tarvik-files-XXXXXX";
    return mkdtemp(pattern);
}
}  // namespace

TEST(Files, StoredPathsUseBackslashes) {
    EXPECT_EQ(platformPath("resources\\default.vert"), "resources/default.vert");
    // Two separators in one name show that the replacement goes on past the first backslash.
    EXPECT_EQ(platformPath("resources\\sub\\a.png"), "resources/sub/a.png");
    EXPECT_EQ(platformPath("plain.frag"), "plain.frag");
}

TEST(Files, WriteThenReadKeepsEveryByte) {
    const std::string path = tempDir() + "/data.bin";
    // The length is needed because the literal has a zero byte after the x: built from the pointer
    // alone, the string would hold one character. The \r\n would expose a translation of line ends
    // on the way through.
    const std::string bytes("x\0y\r\n", 5);
    ASSERT_TRUE(writeFileBytes(path, bytes.data(), 5));
    // Starting at 99 shows that the call itself stores the size. The tests below seed it for the
    // same reason.
    uint32_t size = 99;
    void* block = readFileBytes(path, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(static_cast<char*>(block), size), bytes);
    // The caller owns the block and gives it back with free, not delete.
    std::free(block);
}

TEST(Files, EmptyFileGivesABlockOfSizeZero) {
    const std::string path = tempDir() + "/empty";
    ASSERT_TRUE(writeFileBytes(path, "", 0));
    uint32_t size = 99;
    void* block = readFileBytes(path, &size);
    // A block that is not null tells an empty file from a failed read, since the size is 0 in both
    // cases.
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(block);
}

TEST(Files, FailuresAreVisible) {
    const std::string dir = tempDir();
    uint32_t size = 99;
    EXPECT_EQ(readFileBytes(dir + "/missing", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The failed read above left 0 here, so without a new seed a call that never stored the size
    // would pass.
    size = 99;
    EXPECT_EQ(readFileBytes(dir, &size), nullptr);  // a directory is not a file
    EXPECT_EQ(size, 0u);
    // Parent directories are not created on the way: the write fails and says so by returning
    // false.
    EXPECT_FALSE(writeFileBytes(dir + "/no/such/dir/file", "x", 1));
}

TEST(Files, ReadsThroughStoredPaths) {
    const std::string dir = tempDir();
    ASSERT_TRUE(writeFileBytes(dir + "/a.frag", "void main(){}", 13));
    // Written with a slash, read with a backslash. On POSIX a backslash is an ordinary character
    // in a name, so without the conversion inside readFileBytes this would look for a differently
    // named file in /tmp.
    std::string stored = dir + "\\a.frag";
    uint32_t size = 0;
    void* block = readFileBytes(stored, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 13u);
    std::free(block);
}

TEST(Files, ReadsRefuseSizesPastTheReadersLimit) {
    const std::string path = tempDir() + "/ten";
    ASSERT_TRUE(writeFileBytes(path, "0123456789", 10));
    uint32_t size = 99;
    std::string reason;
    EXPECT_EQ(readFileBytesUpTo(path, 9, &size, &reason), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(reason, "the file holds 10 bytes, more than the 9 that can be taken");
    // The limit is inclusive: the same 10 bytes refused under a limit of 9 are taken under 10.
    void* block = readFileBytesUpTo(path, 10, &size, &reason);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 10u);
    std::free(block);
}

namespace {

// Runs a read that must come back at once. Should it block on a FIFO anyway,
// a writer is opened after the timeout to release it, so the test fails
// instead of hanging.
template <typename Result>
Result withoutBlocking(const std::string& fifo, std::function<Result()> read) {
    // The async policy forces a separate thread. With the default policy the read could be
    // deferred until get(), and would then block the test's own thread with no writer coming.
    auto pending = std::async(std::launch::async, read);
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read blocked on " << fifo;
        // Opening the write end lets a reader stuck in open() go on. O_NONBLOCK makes this open
        // fail, instead of hanging in turn, when no reader is waiting.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // Closing the only writer gives the reader end of file, so a read that follows the open
        // ends too.
        if (writer >= 0) ::close(writer);
    }
    return pending.get();
}

// The name is both the file name in the temporary directory and the label on a failure. The reason
// is compared as a whole, not searched for.
struct Special {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
};

// The device is reached through a symlink, which needs no privileges, and the expected text shows
// that the link's target is judged, not the link. An ASSERT in these lambdas leaves the lambda
// alone; the loop that called it goes on.
const Special specials[] = {
    {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
     "a FIFO, not a regular file"},
    {"zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
     "a character device, not a regular file"},
    {"dir", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
     "a directory, not a regular file"},
};

}  // namespace

TEST(Files, NamesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
    for (const Special& special : specials) {
        const std::string path = tempDir() + "/" + special.name;
        special.make(path);
        uint32_t size = 99;
        std::string reason;
        // Capturing by reference works because withoutBlocking waits for the thread's result
        // before returning, so size and reason are settled when they are checked.
        void* block =
            withoutBlocking<void*>(path, [&] { return readFileBytes(path, &size, &reason); });
        EXPECT_EQ(block, nullptr) << special.name;
        EXPECT_EQ(size, 0u) << special.name;
        EXPECT_EQ(reason, special.reason) << special.name;

        bool opened = false;
        // Cleared so that the text from the first read cannot satisfy the check on the second.
        reason.clear();
        FILE* file =
            withoutBlocking<FILE*>(path, [&] { return openRegularFile(path, &reason, &opened); });
        EXPECT_EQ(file, nullptr) << special.name;
        // The flag is true although no file comes back: the name was there to open, and its kind
        // was refused.
        EXPECT_TRUE(opened) << special.name;
        EXPECT_EQ(reason, special.reason) << special.name;
        if (file) std::fclose(file);
    }
}

TEST(Files, OpenRegularFileTellsAMissingNameFromARefusedOne) {
    const std::string dir = tempDir();
    // Starts true, so the false below must come from the call.
    bool opened = true;
    std::string reason;
    EXPECT_EQ(openRegularFile(dir + "/missing", &reason, &opened), nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(reason, "No such file or directory");

    ASSERT_TRUE(writeFileBytes(dir + "/plain", "abc", 3));
    FILE* file = openRegularFile(dir + "/plain", &reason, &opened);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(opened);
    // Asking for four bytes of a three-byte file also shows that nothing follows them, and the
    // untouched fourth zero ends the string for the comparison.
    char got[4] = {};
    EXPECT_EQ(std::fread(got, 1, 4, file), 3u);
    EXPECT_STREQ(got, "abc");
    std::fclose(file);
}

TEST(DocumentFileReading, RefusesWhatIsNotARegularFileOnOneLine) {
    const std::string dir = tempDir();
    const std::string fifo = dir + "/content.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string reason;
    testing::internal::CaptureStdout();
    const bool read = withoutBlocking<bool>(
        fifo, [&] {
            ParsedDocument parsed;
            const MemoryBudget memory(size_t(1) << 30);
            return readParsedDocumentFile(fifo.c_str(), memory, parsed, &reason);
        });
    // Read after withoutBlocking has returned, so the worker thread has finished printing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot read " + fifo + ": a FIFO, not a regular file\n");
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, "a FIFO, not a regular file");
}

TEST(DocumentFileReading, AMissingFileIsReportedUnlessQuiet) {
    const std::string missing = tempDir() + "/none.demo";
    std::string reason;
    testing::internal::CaptureStdout();
    ParsedDocument parsed;
    const MemoryBudget memory(size_t(1) << 30);
    // Quiet drops the printed line but not the reason; the second call, without that argument,
    // prints it.
    EXPECT_FALSE(
        readParsedDocumentFile(missing.c_str(), memory, parsed, &reason, UnopenedFile::Quiet));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(reason, "No such file or directory");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readParsedDocumentFile(missing.c_str(), memory, parsed, &reason));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot read " + missing + ": No such file or directory\n");
}

TEST(DocumentFileReading, ARegularFileIsReadWhole) {
    const std::string path = tempDir() + "/empty.demo";
    // Twenty zero bytes parse as a document with no events, effects or textures.
    const unsigned char emptyDocument[20] = {};
    ASSERT_TRUE(writeFileBytes(path, emptyDocument, sizeof emptyDocument));
    ParsedDocument parsed;
    const MemoryBudget memory(size_t(1) << 30);
    ASSERT_TRUE(readParsedDocumentFile(path.c_str(), memory, parsed));
    const std::unique_ptr<Demo> demo = buildDocument(parsed);
    EXPECT_TRUE(demo->events.empty() && demo->effects.empty() && demo->textures.empty());
}

// The limit is that of the budget the reader is handed, whatever the
// environment says: a file one byte past it is refused before it is read.
TEST(DocumentFileReading, AFileLargerThanTheBudgetItIsReadUnderIsRefused) {
    const std::string path = tempDir() + "/empty.demo";
    const unsigned char emptyDocument[20] = {};
    ASSERT_TRUE(writeFileBytes(path, emptyDocument, sizeof emptyDocument));
    ParsedDocument parsed;
    std::string reason;
    // One byte short: 19 for a file of 20. The budget of exactly 20 further down is enough.
    const MemoryBudget tooSmall(sizeof emptyDocument - 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readParsedDocumentFile(path.c_str(), tooSmall, parsed, &reason));
    const std::string why = "the file holds 20 bytes, more than the memory budget of 19 bytes "
                            "(TARVIK_MEMORY_BUDGET_MB sets it)";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read " + path + ": " + why + "\n");
    EXPECT_EQ(reason, why);
    const MemoryBudget justEnough(sizeof emptyDocument);
    EXPECT_TRUE(readParsedDocumentFile(path.c_str(), justEnough, parsed));
}
