// Unsaved changes and the recovery copies without GL: what counts as a
// change, when the per-frame mark looks again, the copy's bytes against
// Save's, the copies' names and places, which copies are offered, and which
// are never overwritten.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <climits>
#include <string>
#include <vector>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/MemoryBudget.h"
#include "document/Recovery.h"

namespace {
struct SmallDocument {
    Demo demo;
    Effect* effect = new Effect("plasma", nullptr, nullptr, nullptr, false);
    // Takes the pointer set just above. Members are initialised in the order they are declared, so
    // moving this before the effect would pass on an unset pointer.
    Event* event = new Event("intro", effect, 0.0f, 16.0f);
    SmallDocument() {
        demo.effects.push_back(effect);
        demo.events.push_back(event);
    }
};

// Gives each test a fresh directory of its own, so copies left by one test can't be counted,
// offered or skipped over by the next.
class RecoveryFiles : public testing::Test {
protected:
    void SetUp() override {
        // A writable array and not a string literal, because mkdtemp puts the chosen name in place
        // of the X's.
        char pattern[] = "/tmp/tarvik-recovery-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Opening for append creates a missing file and keeps the contents of an existing one. The
    // tests pass small times such as 1000 seconds, so whatever they really write is far newer and
    // no result hangs on the clock or on waiting.
    static void touch(const std::string& file, time_t seconds, long nanoseconds = 0) {
        std::ofstream(file, std::ios::app).close();
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    std::string dir;
};
}  // namespace

TEST(UnsavedChanges, EachEditIsSeenAndSaveMakesItCleanAgain) {
    SmallDocument doc;
    UnsavedChanges changes;
    changes.markSaved(doc.demo);
    EXPECT_FALSE(changes.check(doc.demo)) << "nothing edited";

    const struct {
        const char* what;
        void (*edit)(SmallDocument&);
    } edits[] = {
        {"event moved by a sliver", [](SmallDocument& d) { d.event->start += 1.0f / 64; }},
        {"event renamed, same length", [](SmallDocument& d) { d.event->name = "outro"; }},
        {"effect renamed", [](SmallDocument& d) { d.effect->name = "plasmb"; }},
        {"feedback switched on", [](SmallDocument& d) { d.effect->feedback = true; }},
        {"event added", [](SmallDocument& d) {
             d.demo.events.push_back(new Event("intro", d.effect, 0.0f, 16.0f));
         }},
    };
    // The edits pile up on one document, so each round must end with markSaved; without it the
    // next edit would be reported as unsaved because of the one before.
    for (const auto& e : edits) {
        e.edit(doc);
        // check looks at the document now, while shown only repeats the last finding, so check has
        // to come first.
        EXPECT_TRUE(changes.check(doc.demo)) << e.what;
        EXPECT_TRUE(changes.shown()) << e.what;
        changes.markSaved(doc.demo);
        EXPECT_FALSE(changes.shown()) << e.what;
        EXPECT_FALSE(changes.check(doc.demo)) << e.what;
    }
}

// The comparison is with the saved state and not a tally of edits: putting the end back to exactly
// 16 makes the document clean without a save.
TEST(UnsavedChanges, AnEditUndoneByHandIsNotAChange) {
    SmallDocument doc;
    UnsavedChanges changes;
    changes.markSaved(doc.demo);
    doc.event->end = 20.0f;
    EXPECT_TRUE(changes.check(doc.demo));
    doc.event->end = 16.0f;
    EXPECT_FALSE(changes.check(doc.demo));
}

// The two flags tell afterFrame that an edit was reported and that it is still under way; the
// number is the time in milliseconds. The test reads only shown, since check would look at the
// document itself and hide whether the frame did.
TEST(UnsavedChanges, TheFrameMarkLooksAfterAnEditEndsAndAtMostOncePerInterval) {
    SmallDocument doc;
    UnsavedChanges changes;
    changes.markSaved(doc.demo);
    doc.event->start = 2.0f;  // an edit the frames below are told about or not
    changes.afterFrame(doc.demo, false, false, 1000);
    EXPECT_FALSE(changes.shown()) << "no edit reported: no look";

    // The edit has already changed the document, but both frames only note that a look is owed,
    // even with four seconds between them.
    changes.afterFrame(doc.demo, true, true, 1000);
    changes.afterFrame(doc.demo, true, true, 5000);
    EXPECT_FALSE(changes.shown()) << "a drag under way is not looked at";
    // This frame reports no edit of its own; the look comes from the debt left by the drag, and
    // its time, 5001, starts the next interval.
    changes.afterFrame(doc.demo, false, false, 5001);
    EXPECT_TRUE(changes.shown()) << "the look owed by the ended drag";

    doc.event->start = 0.0f;  // back as saved (an undo), a plain edit
    // One millisecond too early, so the mark stays on although the document matches the saved one
    // again. The debt is kept for the next frame.
    changes.afterFrame(doc.demo, true, false, 5001 + UnsavedChanges::intervalMs - 1);
    EXPECT_TRUE(changes.shown()) << "within the interval: no look yet";
    changes.afterFrame(doc.demo, false, false, 5001 + UnsavedChanges::intervalMs);
    EXPECT_FALSE(changes.shown()) << "the owed look, once the interval is over";

    // Changed without being reported, so a look here would turn the mark on. That it stays off
    // shows the debt was cleared by the look before.
    doc.event->start = 3.0f;
    changes.afterFrame(doc.demo, false, false, 9000);
    EXPECT_FALSE(changes.shown()) << "the owed look was taken; nothing since";
}

TEST_F(RecoveryFiles, TheCopyHoldsWhatSaveWouldWriteAndItsFingerprint) {
    SmallDocument doc;
    doc.event->name = "edited";
    const std::string document = path("work.demo");
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
    ASSERT_TRUE(writeDocument(doc.demo, path("saved.demo").c_str()));
    const std::string copy = contents(path("work.demo.recovery"));
    // contents gives an empty string for a file it can't open, so without this line two missing
    // files would compare as equal.
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(copy, contents(path("saved.demo")));
    // The fingerprint of the file's bytes equals the one taken from the document in memory. Later
    // tests rely on this to tell which state a copy holds.
    EXPECT_EQ(fingerprintFile(path("work.demo.recovery")), fingerprintDocument(doc.demo));
    // A file that can't be read gives the default fingerprint, not an error.
    EXPECT_EQ(fingerprintFile(path("missing")), DocumentFingerprint{});
    struct stat info;
    EXPECT_NE(stat(document.c_str(), &info), 0) << "the document itself is not written";
}

TEST_F(RecoveryFiles, ACopyIsNewerOnlyWhenModifiedAfterItsDocument) {
    const std::string document = path("work.demo");
    const std::string copy = path("work.demo.recovery");
    EXPECT_FALSE(copyIsNewer(copy, document)) << "neither file";
    touch(document, 1000);
    EXPECT_FALSE(copyIsNewer(copy, document)) << "no copy";

    const struct {
        time_t copySeconds;
        long copyNanoseconds;
        bool newer;
    } cases[] = {
        {999, 0, false},       // saved after the copy was made
        {1000, 0, false},      // same instant: nothing to say
        {1000, 1000, true},    // a finer clock still tells them apart
        {1001, 0, true},
    };
    // One copy is dated again for each case while the document stays at 1000 seconds. The
    // comparison is strict and goes down to nanoseconds: 1000 s plus 1000 ns is newer, exactly
    // 1000 s is not.
    for (const auto& c : cases) {
        touch(copy, c.copySeconds, c.copyNanoseconds);
        EXPECT_EQ(copyIsNewer(copy, document), c.newer)
            << c.copySeconds << "." << c.copyNanoseconds;
    }
    // The copy still carries 1001 seconds from the last case; with no document to compare against,
    // its existence is enough.
    ASSERT_EQ(unlink(document.c_str()), 0);
    EXPECT_TRUE(copyIsNewer(copy, document)) << "a document never saved";
}

// The first copy has no number in its name and counting starts with -2. recoveryNumber is the
// inverse of recoveryName and answers 0 for names that recoveryName would not produce.
TEST(RecoveryNames, NumberedCopiesAndWhatIsNotOne) {
    EXPECT_EQ(recoveryName("a.demo", 1), "a.demo.recovery");
    EXPECT_EQ(recoveryName("a.demo", 2), "a.demo.recovery-2");
    for (int number : {1, 2, 10, maxRecoveryCopies})
        EXPECT_EQ(recoveryNumber(recoveryName("a.demo", number), "a.demo"), number) << number;
    // Each number has one spelling: -1 and -02 would be second names for copies 1 and 2. The whole
    // name must match, so a longer document name or a temporary file that merely ends the right
    // way is no copy.
    for (const char* name : {"a.demo", "a.demo.recovery-1", "a.demo.recovery-02",
                             "a.demo.recovery-1000", "a.demo.recovery-", "a.demo.recovery-2a",
                             "a.demo.recoveryx", "a.demo.recovery.recovery", "b.demo.recovery",
                             "xa.demo.recovery", ".tarvik-save-a.demo.recovery"})
        EXPECT_EQ(recoveryNumber(name, "a.demo"), 0) << name;
}

// An absolute XDG value wins, with a trailing slash dropped. An unset, empty or relative one falls
// back to the home directory, which must be absolute as well; otherwise the result is empty,
// meaning there is no such place.
TEST(RecoveryNames, ThePerUserDirectoryFollowsTheBaseDirectoryRules) {
    const struct {
        const char* xdg;
        const char* home;
        const char* directory;
    } cases[] = {
        {"/state", "/home/u", "/state/tarvik"},
        {"/state/", "/home/u", "/state/tarvik"},
        {nullptr, "/home/u", "/home/u/.local/state/tarvik"},
        {"", "/home/u", "/home/u/.local/state/tarvik"},
        {"relative/state", "/home/u", "/home/u/.local/state/tarvik"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userRecoveryDirectory(c.xdg, c.home), c.directory)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(RecoveryNames, APerUserStemSaysWhichDocumentAndFitsTheNameLimit) {
    const std::string stem = userRecoveryStem("/work/intro.demo");
    EXPECT_EQ(stem.rfind("intro.demo-", 0), 0u) << stem;
    // After the file name and a dash come 16 characters that depend on the whole path, which keeps
    // documents of the same name in different directories apart.
    EXPECT_EQ(stem.size(), std::string("intro.demo-").size() + 16);
    EXPECT_EQ(userRecoveryStem("/work/intro.demo"), stem) << "the same document, the same stem";
    EXPECT_NE(userRecoveryStem("/other/intro.demo"), stem) << "two documents of one name";

    // 250 bytes of two-byte characters: cut to fit, never through a character.
    std::string longName;
    while (longName.size() < 250) longName += "\xc3\xa9";
    const std::string cut = userRecoveryStem("/work/" + longName);
    // Measured with the highest copy number, whose suffix is the longest, so the lower numbers fit
    // too. Uncut, 250 bytes plus 17 for the stem's ending and 9 for ".recovery" make 276, over the
    // usual limit of 255.
    const std::string longest = recoveryName(cut, maxRecoveryCopies);
    EXPECT_LE(longest.size(), size_t(NAME_MAX));
    // Drops the dash and the 16 characters after it, leaving the shortened name. Its characters
    // take two bytes each, so an odd length would mean half a character.
    const std::string base = cut.substr(0, cut.size() - 17);
    EXPECT_EQ(base.size() % 2, 0u) << "a character was cut in half";
    EXPECT_EQ(longName.compare(0, base.size(), base), 0);
}

TEST_F(RecoveryFiles, AnUnreadCopyIsNeverOverwrittenButAnOldOrRestoredOneIs) {
    SmallDocument doc;
    const std::string document = path("work.demo");
    // Dated far in the past, so that the copies written below count as newer than the document and
    // therefore as unread.
    touch(document, 1000);
    const std::string first = path("work.demo.recovery");
    const std::string second = path("work.demo.recovery-2");

    doc.event->name = "first run";
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
    const std::string firstRun = contents(first);
    doc.event->name = "second run";
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
    EXPECT_EQ(contents(first), firstRun) << "the first run's copy was overwritten";
    EXPECT_NE(contents(second), firstRun);
    EXPECT_EQ(recoveryCopiesToOffer(document), (std::vector<std::string>{first, second}));

    // The copy whose work the document holds (restored) may be replaced.
    doc.event->name = "after a restore";
    // The third argument names the copy whose work the document already holds. It permits
    // replacing that one, where a plain call would move on to another name to spare both unread
    // copies.
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document, second));
    EXPECT_EQ(contents(first), firstRun);
    EXPECT_EQ(fingerprintFile(second), fingerprintDocument(doc.demo));

    // Saved since: both copies are old, offered no more, and the next copy
    // takes the first name.
    touch(first, 900);
    // At 900 against the document's 1000 both copies are out of date, but touch leaves their
    // contents, so the fingerprint below proves that the first was really rewritten.
    touch(second, 900);
    EXPECT_TRUE(recoveryCopiesToOffer(document).empty());
    doc.event->name = "third run";
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
    EXPECT_EQ(fingerprintFile(first), fingerprintDocument(doc.demo));
    // The second copy is still on disk; it is left out because it is older than the document.
    EXPECT_EQ(recoveryCopiesToOffer(document), std::vector<std::string>{first});
}

// What stands at a copy's name and was not written there by this program is
// never written through nor replaced, and never offered: the copy takes the
// next name.
TEST_F(RecoveryFiles, NothingAtACopysNameIsWrittenThroughOrReplaced) {
    const std::string document = path("work.demo");
    const std::string victim = path("victim.txt");
    const std::string first = path("work.demo.recovery");
    const std::string second = path("work.demo.recovery-2");
    // The links would mislead a check that follows them: the older target looks like an outdated
    // copy, free to replace, and the newer one like a copy worth offering. A plain open of a FIFO
    // with nobody at the other end blocks, so looking inside one could hang the test.
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a symlink to an older file", [&] { ASSERT_EQ(symlink(victim.c_str(), first.c_str()), 0); }},
        {"a symlink to a newer file",
         [&] {
             touch(victim, 2000);
             ASSERT_EQ(symlink(victim.c_str(), first.c_str()), 0);
         }},
        {"a dangling symlink", [&] { ASSERT_EQ(symlink(path("nowhere").c_str(), first.c_str()), 0); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(first.c_str(), 0600), 0); }},
        {"a directory", [&] { ASSERT_EQ(mkdir(first.c_str(), 0700), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty directory of the same name, so the paths computed above
        // stay valid and TearDown still finds it.
        std::filesystem::remove_all(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        std::ofstream(victim) << "the user's own file";
        touch(victim, 500);
        touch(document, 1000);
        // Has to follow the dating of the victim, because one case dates it again to 2000 to make
        // it newer than the document.
        c.make();
        struct stat before;
        // lstat describes the entry itself; stat would follow the links and fail on the dangling
        // one.
        ASSERT_EQ(lstat(first.c_str(), &before), 0);
        EXPECT_TRUE(recoveryCopiesToOffer(document).empty()) << "not a copy of this program's";

        SmallDocument doc;
        ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
        EXPECT_EQ(contents(victim), "the user's own file");
        struct stat after;
        ASSERT_EQ(lstat(first.c_str(), &after), 0);
        // A file renamed over the entry would bring another inode number, and the mode compared
        // next also holds the kind of entry, so a swap shows even where the victim is unharmed.
        EXPECT_EQ(after.st_ino, before.st_ino) << "what stood there was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(fingerprintFile(second), fingerprintDocument(doc.demo));
        EXPECT_EQ(recoveryCopiesToOffer(document), std::vector<std::string>{second});
    }
}

// Runs that quit together each keep their own copy, whether the names are
// free or an older copy stands at the first one; every copy is whole.
TEST_F(RecoveryFiles, RunsQuittingAtOnceKeepACopyEach) {
    const std::string document = path("work.demo");
    const int runs = 8;
    for (const bool olderCopy : {false, true}) {
        SCOPED_TRACE(olderCopy ? "an older copy at the first name" : "free names");
        std::filesystem::remove_all(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        touch(document, 1000);
        // An empty file older than the document, so its name may be taken over, but by one run
        // only: the other runs must notice that it is now a fresh copy.
        if (olderCopy) touch(path("work.demo.recovery"), 900);
        // The pipe is a starting gate. Children block reading it for as long as any process holds
        // the writing end open.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int run = 0; run < runs; ++run) {
            // Separate processes share no memory, so only what they do in the file system can keep
            // their copies apart.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The child inherited the writing end too; if it kept it open, its own read would
                // never reach the end of the pipe and all would wait for good.
                close(go[1]);
                char byte;
                (void)!read(go[0], &byte, 1);  // all start at once, when the pipe closes
                SmallDocument doc;
                doc.event->name = "run " + std::to_string(run);
                std::freopen("/dev/null", "w", stdout);
                // Leaves without returning into the test, where the child would go on to run
                // TearDown and delete the directory the others are writing to. The exit status
                // carries the result, as an expectation failing in a child would not reach the
                // parent.
                _exit(writeRecoveryCopy(doc.demo, document) ? 0 : 1);
            }
            children.push_back(child);
        }
        close(go[0]);
        // With the parent's writing end gone, the children that have closed theirs read end of
        // file and go ahead.
        close(go[1]);
        // The directory is read only after every child has ended, so a copy still being written
        // can't be mistaken for a missing one.
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::string> names;
        for (const std::string& copy : recoveryCopiesToOffer(document)) {
            ParsedDocument parsed;
            const MemoryBudget memory(size_t(1) << 30);
            // Parsing the whole file catches a copy that is cut short or mixed from two runs, and
            // the event's name then tells whose it is.
            ASSERT_TRUE(readParsedDocumentFile(copy.c_str(), memory, parsed)) << copy;
            ASSERT_EQ(parsed.events.size(), 1u);
            names.push_back(parsed.events[0].name);
        }
        // Which run gets which name is left to chance, so only the set is compared. The expected
        // list is in text order just while the numbers have one digit: with more than ten runs,
        // "run 10" would sort before "run 2".
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        for (int run = 0; run < runs; ++run) expected.push_back("run " + std::to_string(run));
        EXPECT_EQ(names, expected);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().string().rfind(".tarvik-save", 0), 0u)
                << "a temporary file was left";
    }
}

// The files are never created, so the answer rests on name and place alone. Number 0, the right
// name in another directory and a path leading below a copy's name are all turned down.
TEST_F(RecoveryFiles, OnlyTheDocumentsOwnCopiesCountAsCopies) {
    const std::string document = path("work.demo");
    EXPECT_TRUE(isRecoveryCopyOf(path("work.demo.recovery"), document));
    EXPECT_TRUE(isRecoveryCopyOf(path("work.demo.recovery-7"), document));
    for (const std::string& other :
         {document, path("other.demo.recovery"), path("work.demo.recovery-0"),
          std::string("/elsewhere/work.demo.recovery"), path("work.demo.recovery/x")})
        EXPECT_FALSE(isRecoveryCopyOf(other, document)) << other;
}

// A document whose copy cannot go beside it: a name with no room for the
// suffix (root writes even into a read-only directory, so the name is the
// way a test run as root meets the fault too).
class PerUserRecovery : public RecoveryFiles {
protected:
    void SetUp() override {
        // Comes first, since path builds on the directory made here.
        RecoveryFiles::SetUp();
        const char* xdg = std::getenv("XDG_STATE_HOME");
        // Copied before setenv, which may invalidate the pointer getenv returned. The separate
        // flag tells an unset variable from an empty one, so TearDown can restore either.
        saved = xdg ? xdg : "";
        hadXdg = xdg != nullptr;
        setenv("XDG_STATE_HOME", path("state").c_str(), 1);
        // 250 bytes are a valid name by themselves, but ".recovery" makes it 259, past the usual
        // limit of 255.
        document = path(std::string(250, 'n'));
        touch(document, 1000);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left behind would send later
        // tests to a directory that no longer exists.
        if (hadXdg)
            setenv("XDG_STATE_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        RecoveryFiles::TearDown();
    }
    std::string saved, document;
    bool hadXdg = false;
};

TEST_F(PerUserRecovery, ACopyThatCannotGoBesideGoesToThePerUserPlace) {
    SmallDocument doc;
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
    // Worked out from the same environment variable that SetUp points into the test's directory.
    // Neither "state" nor "tarvik" existed before the write, which had to create both.
    const RecoveryPlace place = userPlace(document);
    EXPECT_EQ(place.directory, path("state") + "/tarvik");
    struct stat info;
    ASSERT_EQ(stat(place.directory.c_str(), &info), 0);
    // Open to the owner alone, since the copies hold the user's work.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string copy = joinPath(place.directory, recoveryName(place.stem, 1));
    EXPECT_EQ(fingerprintFile(copy), fingerprintDocument(doc.demo));
    // A copy in the per-user place counts as the document's own just like one beside it, so it can
    // be recognised and offered.
    EXPECT_TRUE(isRecoveryCopyOf(copy, document));
    EXPECT_EQ(recoveryCopiesToOffer(document), std::vector<std::string>{copy});
    // Nothing half-written is left beside the document.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".tarvik-save", 0), std::string::npos);
}

TEST_F(PerUserRecovery, NoPlaceAtAllIsAFailure) {
    SmallDocument doc;
    // A file where the per-user directory would have to be.
    std::ofstream(path("state")).close();
    EXPECT_FALSE(writeRecoveryCopy(doc.demo, document));
    // A place that can't be listed gives an empty offer, not an error.
    EXPECT_TRUE(recoveryCopiesToOffer(document).empty());
}
