// Choosing the video driver, judging the one SDL settled on, GLEW's result
// on GLX and other contexts, and how long a refused display is retried.
#include <gtest/gtest.h>
#include "rules/DisplayChoice.h"

// The first setting that is present decides: a non-empty user driver, then the offscreen run, then
// a non-empty display, else SDL with an empty driver name. The user's spelling is passed on
// unchanged ("X11" stays "X11"), yet it still counts as X when a display is set; "x11" with no
// display does not.
TEST(DisplayChoice, DriverFollowsUserThenRunModeThenDisplay) {
    struct Case {
        const char* userDriver;
        const char* display;
        bool offscreen;
        DriverSource source;
        const char* driver;
        bool usesXDisplay;
    };
    const Case cases[] = {
        {nullptr, ":0", false, DriverSource::Display, "x11", true},
        {"", ":0", false, DriverSource::Display, "x11", true},
        {nullptr, nullptr, false, DriverSource::Sdl, "", false},
        {"", "", false, DriverSource::Sdl, "", false},
        {"wayland", ":0", false, DriverSource::User, "wayland", false},
        {"X11", ":0", false, DriverSource::User, "X11", true},
        {"x11", nullptr, false, DriverSource::User, "x11", false},
        {"wayland", ":0", true, DriverSource::User, "wayland", false},
        {nullptr, ":0", true, DriverSource::RunMode, "offscreen", false},
        {nullptr, nullptr, true, DriverSource::RunMode, "offscreen", false},
    };
    for (const Case& c : cases) {
        DisplayRequest request;
        request.userDriver = c.userDriver;
        request.display = c.display;
        request.offscreen = c.offscreen;
        const DriverChoice choice = chooseVideoDriver(request);
        // A null setting gets a printable word first, since building a std::string from a null
        // pointer is undefined.
        const std::string label = std::string(c.userDriver ? c.userDriver : "(unset)") + " " +
                                  (c.display ? c.display : "(unset)") +
                                  (c.offscreen ? " offscreen" : "");
        EXPECT_EQ(choice.source, c.source) << label;
        EXPECT_EQ(choice.driver, c.driver) << label;
        EXPECT_EQ(choice.usesXDisplay, c.usesXDisplay) << label;
    }
}

// How strict the check is depends on the source of the choice. A driver picked from the display or
// the run mode must come back by the same name, so a null name fails. With the choice left to SDL,
// real drivers pass and the windowless "offscreen" and "dummy" do not.
TEST(DisplayChoice, WindowlessDriverOnlyWhenAskedFor) {
    const DriverChoice display{DriverSource::Display, "x11", true};
    const DriverChoice sdl{DriverSource::Sdl, "", false};
    const DriverChoice user{DriverSource::User, "offscreen", false};
    const DriverChoice export_{DriverSource::RunMode, "offscreen", false};
    EXPECT_TRUE(driverAcceptable(display, "x11"));
    EXPECT_FALSE(driverAcceptable(display, "offscreen"));
    EXPECT_FALSE(driverAcceptable(display, "wayland"));
    EXPECT_FALSE(driverAcceptable(display, nullptr));
    EXPECT_TRUE(driverAcceptable(sdl, "wayland"));
    EXPECT_TRUE(driverAcceptable(sdl, "KMSDRM"));
    EXPECT_FALSE(driverAcceptable(sdl, "offscreen"));
    EXPECT_FALSE(driverAcceptable(sdl, "dummy"));
    EXPECT_TRUE(driverAcceptable(user, "offscreen"));
    EXPECT_TRUE(driverAcceptable(export_, "offscreen"));
    EXPECT_FALSE(driverAcceptable(export_, "x11"));
}

// The same GLEW result is judged differently by context: the missing GLX display is an error on
// GLX and harmless elsewhere, which is why contextIsGlx has to be asked first.
TEST(DisplayChoice, GlewNoGlxDisplayAcceptedOnlyOffGlx) {
    EXPECT_TRUE(contextIsGlx("x11", false));
    EXPECT_FALSE(contextIsGlx("x11", true));
    EXPECT_FALSE(contextIsGlx("offscreen", false));
    EXPECT_FALSE(contextIsGlx("wayland", false));
    EXPECT_FALSE(contextIsGlx(nullptr, false));

    EXPECT_TRUE(glewResultAcceptable(glewResultOk, true));
    EXPECT_TRUE(glewResultAcceptable(glewResultOk, false));
    EXPECT_FALSE(glewResultAcceptable(glewResultNoGlxDisplay, true));
    EXPECT_TRUE(glewResultAcceptable(glewResultNoGlxDisplay, false));
    EXPECT_FALSE(glewResultAcceptable(1, false));  // no GL version: no context at all
    EXPECT_FALSE(glewResultAcceptable(2, false));
}

TEST(DisplayChoice, RefusedDisplayRetriedForAboutASecond) {
    EXPECT_EQ(displayRetryDelay(0), 20);
    EXPECT_EQ(displayRetryDelay(500), 20);
    EXPECT_EQ(displayRetryDelay(990), 10);  // the last wait ends at the second
    EXPECT_EQ(displayRetryDelay(1000), -1);
    // This value does not fit a signed 32-bit int; read as one it would be negative and look like
    // time still left.
    EXPECT_EQ(displayRetryDelay(4000000000u), -1);
    // Waiting as told from a start at 0 ends close to a second later.
    unsigned elapsed = 0, attempts = 0;
    // The condition both fetches the wait and ends the loop, so the final -1 is not added to the
    // unsigned sum. Waits of 20 ms reach 1000 after 50 rounds.
    for (int delay; (delay = displayRetryDelay(elapsed)) >= 0; ++attempts) elapsed += delay;
    EXPECT_EQ(elapsed, 1000u);
    EXPECT_GE(attempts, 20u);
}
