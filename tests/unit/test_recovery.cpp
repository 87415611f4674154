// Unsaved changes and the recovery copy without GL: what counts as a change,
// when the per-frame mark looks again, the copy's bytes against Save's, and
// which copy the next start reports.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Recovery.h"

namespace {
struct SmallDocument {
    Demo demo;
    Effect* effect = new Effect("plasma", nullptr, nullptr, nullptr, false);
    Event* event = new Event("intro", effect, 0.0f, 16.0f);
    SmallDocument() {
        demo.effects.push_back(effect);
        demo.events.push_back(event);
    }
};

class RecoveryFiles : public testing::Test {
protected:
    void SetUp() override {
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
    for (const auto& e : edits) {
        e.edit(doc);
        EXPECT_TRUE(changes.check(doc.demo)) << e.what;
        EXPECT_TRUE(changes.shown()) << e.what;
        changes.markSaved(doc.demo);
        EXPECT_FALSE(changes.shown()) << e.what;
        EXPECT_FALSE(changes.check(doc.demo)) << e.what;
    }
}

TEST(UnsavedChanges, AnEditUndoneByHandIsNotAChange) {
    SmallDocument doc;
    UnsavedChanges changes;
    changes.markSaved(doc.demo);
    doc.event->end = 20.0f;
    EXPECT_TRUE(changes.check(doc.demo));
    doc.event->end = 16.0f;
    EXPECT_FALSE(changes.check(doc.demo));
}

TEST(UnsavedChanges, TheFrameMarkLooksAfterAnEditEndsAndAtMostOncePerInterval) {
    SmallDocument doc;
    UnsavedChanges changes;
    changes.markSaved(doc.demo);
    doc.event->start = 2.0f;  // an edit the frames below are told about or not
    changes.afterFrame(doc.demo, false, false, 1000);
    EXPECT_FALSE(changes.shown()) << "no edit reported: no look";

    changes.afterFrame(doc.demo, true, true, 1000);
    changes.afterFrame(doc.demo, true, true, 5000);
    EXPECT_FALSE(changes.shown()) << "a drag under way is not looked at";
    changes.afterFrame(doc.demo, false, false, 5001);
    EXPECT_TRUE(changes.shown()) << "the look owed by the ended drag";

    doc.event->start = 0.0f;  // back as saved (an undo), a plain edit
    changes.afterFrame(doc.demo, true, false, 5001 + UnsavedChanges::intervalMs - 1);
    EXPECT_TRUE(changes.shown()) << "within the interval: no look yet";
    changes.afterFrame(doc.demo, false, false, 5001 + UnsavedChanges::intervalMs);
    EXPECT_FALSE(changes.shown()) << "the owed look, once the interval is over";

    doc.event->start = 3.0f;
    changes.afterFrame(doc.demo, false, false, 9000);
    EXPECT_FALSE(changes.shown()) << "the owed look was taken; nothing since";
}

TEST_F(RecoveryFiles, TheCopyHoldsWhatSaveWouldWrite) {
    SmallDocument doc;
    doc.event->name = "edited";
    const std::string document = path("work.demo");
    ASSERT_TRUE(writeRecoveryCopy(doc.demo, document));
    ASSERT_TRUE(writeDocument(doc.demo, path("saved.demo").c_str()));
    const std::string copy = contents(path("work.demo.recovery"));
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(copy, contents(path("saved.demo")));
    struct stat info;
    EXPECT_NE(stat(document.c_str(), &info), 0) << "the document itself is not written";
}

TEST_F(RecoveryFiles, ACopyIsReportedOnlyWhenNewerThanItsDocument) {
    const std::string document = path("work.demo");
    const std::string copy = recoveryName(document);
    EXPECT_EQ(copy, document + ".recovery");
    EXPECT_FALSE(recoveryCopyIsNewer(document)) << "neither file";
    touch(document, 1000);
    EXPECT_FALSE(recoveryCopyIsNewer(document)) << "no copy";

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
    for (const auto& c : cases) {
        touch(copy, c.copySeconds, c.copyNanoseconds);
        EXPECT_EQ(recoveryCopyIsNewer(document), c.newer)
            << c.copySeconds << "." << c.copyNanoseconds;
    }
    ASSERT_EQ(unlink(document.c_str()), 0);
    EXPECT_TRUE(recoveryCopyIsNewer(document)) << "a document never saved";
}
