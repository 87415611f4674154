// The rules of rules/DisplayChoice.h.
#include "rules/DisplayChoice.h"
#include <strings.h>
#include <algorithm>

namespace {
const unsigned retryWindowMs = 1000;
const unsigned retryStepMs = 20;

bool isSet(const char* value) { return value && *value; }

// A null name matches nothing, not even another null.
bool sameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

bool showsNoWindow(const char* driver) {
    return sameName(driver, "offscreen") || sameName(driver, "dummy");
}
}  // namespace

// The order of the tests is the precedence: a driver named by the user wins even over a run that
// wants no window.
DriverChoice chooseVideoDriver(const DisplayRequest& request) {
    const bool display = isSet(request.display);
    // Only the single name x11 counts as using the display; a list such as "wayland,x11" does not.
    if (isSet(request.userDriver))
        return {DriverSource::User, request.userDriver,
                display && sameName(request.userDriver, "x11")};
    if (request.offscreen) return {DriverSource::RunMode, "offscreen", false};
    if (display) return {DriverSource::Display, "x11", true};
    return {DriverSource::Sdl, "", false};
}

bool driverAcceptable(const DriverChoice& choice, const char* current) {
    if (!current) return false;
    switch (choice.source) {
        // Even a driver without a window passes here, because the user's setting may have asked
        // for it.
        case DriverSource::User: return true;  // may be a list SDL chose from
        case DriverSource::RunMode:
        case DriverSource::Display: return sameName(current, choice.driver.c_str());
        // With nothing requested, settling on a windowless driver counts as failure.
        case DriverSource::Sdl: return !showsNoWindow(current);
    }
    return false;
}

bool contextIsGlx(const char* current, bool x11ForcedToEgl) {
    return sameName(current, "x11") && !x11ForcedToEgl;
}

bool glewResultAcceptable(unsigned result, bool contextIsGlx) {
    if (result == glewResultOk) return true;
    // On a GLX context the same code is a real failure.
    return result == glewResultNoGlxDisplay && !contextIsGlx;
}

int displayRetryDelay(unsigned elapsedMs) {
    if (elapsedMs >= retryWindowMs) return -1;
    // The last wait is cut to end on the window: 990 ms elapsed gives 10, not 20. The return above
    // keeps the unsigned subtraction from wrapping.
    return static_cast<int>(std::min(retryStepMs, retryWindowMs - elapsedMs));
}
