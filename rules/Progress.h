// The progress line of an export on standard error: frames done of the
// total, frames per second so far and the time left at that speed. On a
// terminal it is rewritten in place with a carriage return; anywhere else
// (a log, a pipe) it is a plain line about once a second, so logs stay short.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// "frame 120/8336  34.5 fps  3:58 left"; fps and time left are "--" until
// any time has passed.
std::string progressText(int64_t done, int64_t total, double seconds);

class Progress {
public:
    Progress(int64_t total, FILE* out);
    // Called after each frame; writes only when it is time to.
    void frameDone(int64_t done);
    // The last state, then a newline on a terminal.
    void end(int64_t done);
    // Ends a line left open on a terminal, so a message can follow.
    void interrupt();

private:
    void write(int64_t done);
    double secondsSinceStart() const;

    int64_t total;
    FILE* out;
    bool terminal;
    std::chrono::steady_clock::time_point start;
    double lastWrite = 0.0;  // the first line waits one interval, until the speed means something
    bool written = false;
};
