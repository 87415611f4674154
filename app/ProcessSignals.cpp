// The player's answers to signals, and the one flag a hang-up leaves.
#include "app/ProcessSignals.h"
#include <csignal>

namespace {
// A signal handler reaches no object: this flag is the one place it may
// write, and the frame loop and the stop check read it.
volatile std::sig_atomic_t hungUp = 0;

void onHangUp(int) { hungUp = 1; }
}  // namespace

void answerProcessSignals() {
    struct sigaction hangUp = {};
    hangUp.sa_handler = onHangUp;
    sigemptyset(&hangUp.sa_mask);
    hangUp.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &hangUp, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

bool hangUpReceived() { return hungUp != 0; }
