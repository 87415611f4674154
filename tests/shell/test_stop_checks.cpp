// The stop checks of the player and the export, which end a long start-up or
// frame at the next effect: a quit event SDL queued (a closed window,
// SIGINT, SIGTERM) is seen between frames and left queued for the frame
// loop; an export also stops on a hang-up, which it holds back rather than
// being ended by it, and which is gone when the export is.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <atomic>
#include <chrono>
#include "app/QuitEvents.h"
#include "export/ExportStop.h"

namespace {

// Asks until the check says stop, for at most the given time: it looks at
// SDL's queue only every few milliseconds.
bool stopsWithin(StopCheck& check, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
        if (check.stopRequested()) return true;
    return false;
}

bool stopsSoon(StopCheck& check) {
    return stopsWithin(check, std::chrono::seconds(5));
}

// Long enough for the queue to be looked at a few times.
bool runsOn(StopCheck& check) {
    return !stopsWithin(check, std::chrono::milliseconds(100));
}

bool hangUpPending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGHUP) == 1;
}

bool hangUpBlocked() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGHUP) == 1;
}

// SDL's event queue alone, emptied before and after.
struct QueuedQuit : testing::Test {
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    static void pushQuit() {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
    }
    static int queuedQuits() {
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT);
    }
};

TEST_F(QueuedQuit, ThePlayerSeesItSetsItsQuitFlagAndLeavesItQueued) {
    std::atomic<bool> quit{false};
    PlayerStop stop(quit);
    EXPECT_TRUE(runsOn(stop));
    EXPECT_FALSE(quit);
    pushQuit();
    EXPECT_TRUE(stopsSoon(stop));
    EXPECT_TRUE(quit);
    EXPECT_EQ(queuedQuits(), 1);
    // Once seen, every later effect stops at once.
    EXPECT_TRUE(stop.stopRequested());
}

TEST_F(QueuedQuit, ThePlayerStopsOnItsFlagAlone) {
    std::atomic<bool> quit{true};
    PlayerStop stop(quit);
    EXPECT_TRUE(stop.stopRequested());
    EXPECT_EQ(queuedQuits(), 0);
}

TEST_F(QueuedQuit, TheExportSeesIt) {
    ExportStop stop;
    EXPECT_TRUE(runsOn(stop));
    pushQuit();
    EXPECT_TRUE(stopsSoon(stop));
    EXPECT_TRUE(stop.stopRequested());
}

TEST(ExportStop, AHangUpStopsTheExportAndIsGoneWithIt) {
    ASSERT_FALSE(hangUpBlocked());
    {
        ExportStop stop;
        EXPECT_FALSE(stop.stopRequested());
        // Sent to this thread, so no other thread of the test binary takes it.
        ASSERT_EQ(raise(SIGHUP), 0);
        EXPECT_TRUE(stop.stopRequested());
        EXPECT_TRUE(stop.stopRequested());
    }
    // Were it still pending, unblocking it would have ended the test binary.
    EXPECT_FALSE(hangUpPending());
    EXPECT_FALSE(hangUpBlocked());
}

}  // namespace
