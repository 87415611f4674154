#include "app/ProcessSignals.h"
#include <csignal>
#include "app/State.h"

namespace {
// A lock-free atomic store is safe in a handler.
void onHangUp(int) { quitRequested = true; }
}  // namespace

void answerProcessSignals() {
    static_assert(decltype(quitRequested)::is_always_lock_free);
    struct sigaction hangUp = {};
    hangUp.sa_handler = onHangUp;
    sigemptyset(&hangUp.sa_mask);
    hangUp.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &hangUp, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}
