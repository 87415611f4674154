// The export child: fork and exec with the pipe as its standard output and
// error, nothing else of the editor's open files, the signals the export
// handles at their defaults, whatever the editor set, and a parent-death
// signal, so an editor that is killed takes its export with it.
#include "rules/ExportChild.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

extern char** environ;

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

std::string OutputLines::rest() {
    std::string left;
    left.swap(pending_);
    return left;
}

namespace {
bool readNumber(const char*& at, const char* end, int64_t& value) {
    const auto result = std::from_chars(at, end, value);
    if (result.ec != std::errc() || value < 0) return false;
    at = result.ptr;
    return true;
}
}  // namespace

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
struct ChildFiles {
    int output;  // the pipe's write end
    int errors;  // where a failed exec reports its errno
    int given;   // to be descriptor 3, or -1
};

// Input from /dev/null, output and errors into the pipe, the given file as
// descriptor 3, every other descriptor of the editor closed; returns the
// descriptor of the error pipe, or -1. Each is moved out of the way first,
// so that placing one never overwrites another.
int placeFiles(const ChildFiles& files) {
    const int output = fcntl(files.output, F_DUPFD, 10);
    const int errors = fcntl(files.errors, F_DUPFD_CLOEXEC, 10);
    const int given = files.given < 0 ? -1 : fcntl(files.given, F_DUPFD, 10);
    const int nothing = open("/dev/null", O_RDONLY);
    if (output < 0 || errors < 0 || nothing < 0 || (files.given >= 0 && given < 0)) return -1;
    if (dup2(nothing, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0) return -1;
    if (given >= 0 && dup2(given, 3) < 0) return -1;
    const int errorEnd = given >= 0 ? 4 : 3;
    if (dup2(errors, errorEnd) < 0) return -1;
    fcntl(errorEnd, F_SETFD, FD_CLOEXEC);
    closefrom(errorEnd + 1);
    return errorEnd;
}

// Handlers are reset by exec anyway; an ignored signal is not, and neither is
// the blocked set.
void defaultSignals() {
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// What the forked child does before it runs program; only async-signal-safe
// calls, as the editor has other threads. The export ends with the editor:
// the parent-death signal is SIGTERM, which the export takes as "stop and
// remove what you wrote". It is tied to the thread that forks, the editor's
// main thread, which lives as long as the editor. An editor gone before the
// signal was set (the child is then another process's) runs no export.
[[noreturn]] void runChild(const char* program, char* const* argv, pid_t parent,
                           const ChildFiles& files) {
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    const int errorEnd = placeFiles(files);
    if (errorEnd < 0) _exit(127);
    defaultSignals();
    execve(program, argv, environ);
    // The error pipe closes on a successful exec; here it carries the reason.
    const int error = errno;
    [[maybe_unused]] const ssize_t told = write(errorEnd, &error, sizeof error);
    _exit(127);
}

// What the child's error pipe says once it closes: 0 when the exec went
// through, else its errno, and the child (which then ends at once) reaped.
int execError(int readEnd, pid_t& pid) {
    int error = 0;
    ssize_t got;
    while ((got = read(readEnd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(readEnd);
    if (got != ssize_t(sizeof error)) return 0;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return error;
}

// 0 once program runs in the child, else the errno that kept it from it.
int spawn(const char* program, const std::vector<std::string>& arguments, int writeEnd,
          int given, pid_t& pid) {
    // Built before the fork: the child allocates nothing.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) return errno;
    const pid_t parent = getpid();
    // No handler of the editor may run in the child before exec; the child
    // unblocks once its signals are at their defaults.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pid = fork();
    if (pid == 0) runChild(program, argv.data(), parent, ChildFiles{writeEnd, errors[1], given});
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(errors[1]);
    if (pid < 0) {
        close(errors[0]);
        return forkError;
    }
    return execError(errors[0], pid);
}
}  // namespace

ExportChild::~ExportChild() { stop(); }

bool ExportChild::start(const char* program, const std::vector<std::string>& arguments,
                        std::string& error, int given) {
    if (running()) return error = "an export is already running", false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return error = std::string("cannot make a pipe: ") + std::strerror(errno), false;
    pid_t pid = -1;
    const int failure = spawn(program, arguments, ends[1], given, pid);
    close(ends[1]);
    if (failure != 0) {
        close(ends[0]);
        return error = "cannot start " + std::string(program) + ": " + std::strerror(failure),
               false;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    pipe_ = ends[0];
    lines_ = OutputLines();
    done_ = total_ = 0;
    progressLine_.clear();
    lastLine_.clear();
    end_ = ChildEnd();
    return true;
}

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
    finish(status);
    return true;
}

void ExportChild::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    while (!poll()) usleep(10000);
}
