// A child process that exports a video while the editor stays live: the
// program's own binary run with `--export`, started without a shell (its
// arguments are handed over one by one, never joined into a command), its
// standard output and error read through one pipe that is polled without
// blocking once a frame, and reaped when it ends. Stopping it sends SIGTERM,
// which the export takes as "stop and remove what you wrote", and waits.
//
// The pure parts (splitting the output into lines, reading the progress
// line, the text of how the child ended) are free functions and a small
// class, so they are checked without starting anything.
#pragma once
#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Splits output that arrives in pieces of any size into lines. A line ends at
// '\n' or '\r' (a progress line rewritten in place on a terminal); empty
// lines are dropped.
class OutputLines {
public:
    void add(const char* bytes, size_t size);
    // The next whole line, oldest first; false when none is complete.
    bool next(std::string& line);
    // What is left after the last line end, for when the output has ended.
    std::string rest();

private:
    std::string pending_;
    std::deque<std::string> lines_;
};

// The export's progress line, "frame 120/8336  34.5 fps  3:58 left": the
// frames done and the total. False for any other line.
bool parseProgressLine(const std::string& line, int64_t& done, int64_t& total);

// How a child ended, from its wait status.
struct ChildEnd {
    bool signalled = false;  // ended by a signal rather than an exit
    int code = 0;            // the exit status, or the signal's number
};

// The one line that tells the user how an export to output ended; lastLine is
// the last line the child printed that was not progress ("tarvik: REASON").
std::string exportResultText(const std::string& output, const ChildEnd& end,
                             const std::string& lastLine);

class ExportChild {
public:
    ExportChild() = default;
    ExportChild(const ExportChild&) = delete;
    ExportChild& operator=(const ExportChild&) = delete;
    // A child still running is stopped and waited for.
    ~ExportChild();

    // Starts program with arguments (arguments[0] is the name it sees), and
    // given, when not -1, open in it as descriptor 3. False with a one-line
    // reason when it cannot be started. The child is sent SIGTERM when the
    // calling thread ends, however it ends, SIGKILL included.
    bool start(const char* program, const std::vector<std::string>& arguments,
               std::string& error, int given = -1);
    bool running() const { return pid_ > 0; }

    // Reads what the child printed since the last call (lines other than
    // progress are passed on to standard output, marked as the export's) and
    // reaps it when it has ended. True once, in the call that found it ended.
    bool poll();
    // SIGTERM, then waits for the child to end (reading its output meanwhile,
    // so a full pipe never holds it up). Nothing when none is running.
    void stop();

    // Filled by poll(): the last progress seen (as numbers and as printed),
    // the last other line, and how the child ended.
    int64_t done() const { return done_; }
    int64_t total() const { return total_; }
    const std::string& progressLine() const { return progressLine_; }
    const std::string& lastLine() const { return lastLine_; }
    const ChildEnd& end() const { return end_; }

private:
    void readOutput();
    void take(const std::string& line);
    void finish(int status);

    pid_t pid_ = -1;
    int pipe_ = -1;
    OutputLines lines_;
    int64_t done_ = 0;
    int64_t total_ = 0;
    std::string progressLine_;
    std::string lastLine_;
    ChildEnd end_;
};
