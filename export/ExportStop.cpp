// SIGHUP kept pending and looked for; SDL's quit event looked for.
#include "export/ExportStop.h"
#include <ctime>

ExportStop::ExportStop() {
    sigemptyset(&hangUp_);
    sigaddset(&hangUp_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &hangUp_, &previousMask_);
}

ExportStop::~ExportStop() {
    const timespec now{0, 0};
    // The zero timeout makes this a poll. It runs before the old mask returns, since unblocking
    // SIGHUP would deliver one still pending.
    while (sigtimedwait(&hangUp_, nullptr, &now) == SIGHUP) {
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool ExportStop::stopRequested() {
    if (!hungUp_) {
        sigset_t pending;
        // sigpending only looks, so the signal stays pending for the destructor to take.
        hungUp_ = sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
    }
    return hungUp_ || events_.quitQueued();
}
