// The export child: posix_spawn with the pipe as its standard output and
// error, nothing else of the editor's open files (closefrom), and the
// signals the export handles at their defaults, whatever the editor set.
#include "editor/ExportChild.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

// Runs the export as a child process and turns what it prints into progress and a final result.
// start() spawns the child with its output on a pipe; poll(), called repeatedly, drains that pipe
// without blocking, has OutputLines cut the bytes into lines, and passes each to take(), which
// sorts progress from messages. Once the child can be reaped, finish() collects the remaining
// output and the exit status, from which exportResultText() can build the message. stop() drives
// the same poll() to its end.
extern char** environ;

// A line may arrive split over several reads, so its unfinished part waits in pending_ for the
// next call. Both '\n' and '\r' end a line and empty lines are dropped, so "a\r\nb\n" gives just
// "a" and "b".
void OutputLines::add(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            pending_ += c;
            continue;
        }
        if (!pending_.empty()) lines_.push_back(std::move(pending_));
        pending_.clear();
    }
}

bool OutputLines::next(std::string& line) {
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

// Hands over the text after the last line break and leaves pending_ empty; useful once no more
// output can come.
std::string OutputLines::rest() {
    std::string left;
    left.swap(pending_);
    return left;
}

namespace {
bool readNumber(const char*& at, const char* end, int64_t& value) {
    const auto result = std::from_chars(at, end, value);
    // from_chars accepts a minus sign and reports overflow through ec, so both are refused here,
    // with at left where it was.
    if (result.ec != std::errc() || value < 0) return false;
    at = result.ptr;
    return true;
}
}  // namespace

// Accepts "frame 12/300", alone or followed by a space and more text, giving 12 and 300. "frame
// 5/4" and "frame 12/300x" are refused. done and total are written only once the whole line has
// passed, so a refused line leaves the caller's numbers alone.
bool parseProgressLine(const std::string& line, int64_t& done, int64_t& total) {
    static const char prefix[] = "frame ";
    if (line.compare(0, sizeof prefix - 1, prefix) != 0) return false;
    const char* at = line.data() + sizeof prefix - 1;
    const char* end = line.data() + line.size();
    int64_t first = 0, second = 0;
    if (!readNumber(at, end, first) || at == end || *at++ != '/') return false;
    if (!readNumber(at, end, second) || first > second) return false;
    if (at != end && *at != ' ') return false;
    done = first;
    total = second;
    return true;
}

std::string exportResultText(const std::string& output, const ChildEnd& end,
                             const std::string& lastLine) {
    if (!end.signalled && end.code == 0) return "Exported " + output;
    std::string text = "Export of " + output;
    if (end.signalled)
        text += " stopped by signal " + std::to_string(end.code);
    else
        text += " failed (status " + std::to_string(end.code) + ")";
    // The export's own reason, without the program name it starts with.
    static const char name[] = "tarvik: ";
    if (!lastLine.empty())
        text += ": " + (lastLine.compare(0, sizeof name - 1, name) == 0
                            ? lastLine.substr(sizeof name - 1)
                            : lastLine);
    return text;
}

namespace {
// The child's side of the pipe on standard output and error, standard input
// from /dev/null, every other descriptor of the editor closed.
bool prepareFiles(posix_spawn_file_actions_t& files, int writeEnd) {
    // The actions run in the order they are added: the pipe must be duplicated onto 1 and 2 before
    // everything from 3 up is closed.
    return posix_spawn_file_actions_init(&files) == 0 &&
           posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&files, writeEnd, 1) == 0 &&
           posix_spawn_file_actions_adddup2(&files, writeEnd, 2) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&files, 3) == 0;
}

// Handlers are reset by exec anyway; an ignored signal is not, and neither
// is the blocked set.
bool prepareAttributes(posix_spawnattr_t& attributes) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    // The mask and the default set take effect only because the two flags name them.
    return posix_spawnattr_init(&attributes) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
           posix_spawnattr_setflags(&attributes,
                                    POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

int spawn(const char* program, const std::vector<std::string>& arguments, int writeEnd,
          pid_t& pid) {
    std::vector<char*> argv;
    // posix_spawn takes char* const[]; it does not write through them.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The array must end in a null pointer; its other entries point into arguments, which has to
    // outlive the call.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (!prepareFiles(files, writeEnd) || !prepareAttributes(attributes)) return ENOMEM;
    // posix_spawn returns the error number itself, so callers pass the result to strerror rather
    // than errno.
    const int failure = posix_spawn(&pid, program, &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return failure;
}
}  // namespace

ExportChild::~ExportChild() { stop(); }

bool ExportChild::start(const char* program, const std::vector<std::string>& arguments,
                        std::string& error) {
    if (running()) return error = "an export is already running", false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return error = std::string("cannot make a pipe: ") + std::strerror(errno), false;
    pid_t pid = -1;
    const int failure = spawn(program, arguments, ends[1], pid);
    // The child has its own copies of the write end. Were this one kept open, read() would never
    // report the end of the output.
    close(ends[1]);
    if (failure != 0) {
        close(ends[0]);
        return error = "cannot start " + std::string(program) + ": " + std::strerror(failure),
               false;
    }
    // Only the read end becomes non-blocking, so poll() never waits for output while the child's
    // writes still block normally.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    pipe_ = ends[0];
    // State from the previous export is reset only after a successful spawn, so a failed start
    // leaves the last result readable.
    lines_ = OutputLines();
    done_ = total_ = 0;
    progressLine_.clear();
    lastLine_.clear();
    end_ = ChildEnd();
    return true;
}

// Progress lines replace one another silently; any other line is echoed and kept, so lastLine_
// ends as the child's final message.
void ExportChild::take(const std::string& line) {
    if (parseProgressLine(line, done_, total_)) return void(progressLine_ = line);
    lastLine_ = line;
    std::printf("export: %s\n", line.c_str());
}

void ExportChild::readOutput() {
    if (pipe_ < 0) return;
    char bytes[4096];
    for (;;) {
        const ssize_t got = read(pipe_, bytes, sizeof bytes);
        if (got > 0) {
            lines_.add(bytes, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // The end of the output, or nothing more for now.
        if (got == 0) close(pipe_), pipe_ = -1;
        break;
    }
    for (std::string line; lines_.next(line);) take(line);
}

void ExportChild::finish(int status) {
    // The child may have written more between poll()'s read and its exit, so the pipe is read
    // again before the unterminated last line is taken.
    readOutput();
    if (const std::string rest = lines_.rest(); !rest.empty()) take(rest);
    if (pipe_ >= 0) close(pipe_), pipe_ = -1;
    end_.signalled = WIFSIGNALED(status);
    end_.code = end_.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    pid_ = -1;
}

bool ExportChild::poll() {
    if (!running()) return false;
    readOutput();
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == 0 || (reaped < 0 && errno == EINTR)) return false;
    // A child that cannot be waited for (reaped elsewhere) counts as failed.
    if (reaped < 0) status = 0xff00;
    // The substituted status 0xff00 decodes as a normal exit with code 255. True is returned once
    // per child, since finish() resets pid_.
    finish(status);
    return true;
}

void ExportChild::stop() {
    if (!running()) return;
    // Blocks until the child is reaped, checking every 10 ms. Going through poll() keeps the pipe
    // drained, so a child stuck writing to a full pipe can still finish.
    kill(pid_, SIGTERM);
    while (!poll()) usleep(10000);
}
