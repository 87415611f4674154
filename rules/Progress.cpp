// Formats and paces the progress line. Speed is the average over the whole
// export so far, which settles quickly and never jumps with one slow frame.
#include "rules/Progress.h"
#include <cinttypes>
#include <unistd.h>

namespace {
std::string clockText(double seconds) {
    // Rounding comes before the split into minutes and seconds, so 59.6 shows as 1:00 and not as
    // 0:60.
    const int64_t whole = int64_t(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", whole / 3600,
                      int(whole / 60 % 60), int(whole % 60));
    else
        std::snprintf(text, sizeof text, "%d:%02d", int(whole / 60), int(whole % 60));
    return text;
}
}  // namespace

std::string progressText(int64_t done, int64_t total, double seconds) {
    char text[96];
    // With no frames done the speed would be 0 and the time left a division by it.
    if (done <= 0 || seconds <= 0.0) {
        std::snprintf(text, sizeof text, "frame %" PRId64 "/%" PRId64 "  -- fps  -- left", done,
                      total);
        return text;
    }
    const double fps = double(done) / seconds;
    // 120 of 8336 frames in 3.48 seconds give 34.5 fps, and the other 8216 frames at that speed
    // take 238 seconds, shown as 3:58.
    std::snprintf(text, sizeof text, "frame %" PRId64 "/%" PRId64 "  %.1f fps  %s left", done,
                  total, fps, clockText(double(total - done) / fps).c_str());
    return text;
}

Progress::Progress(int64_t total, FILE* out)
    : total(total),
      out(out),
      terminal(isatty(fileno(out))),
      start(std::chrono::steady_clock::now()) {}

double Progress::secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Progress::write(int64_t done) {
    const std::string text = progressText(done, total, secondsSinceStart());
    // Trailing spaces clear what a longer earlier line left on the terminal.
    if (terminal)
        std::fprintf(out, "\r%-60s", text.c_str());
    else
        std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
    written = true;
}

void Progress::frameDone(int64_t done) {
    const double now = secondsSinceStart();
    const double interval = terminal ? 0.1 : 1.0;
    if (now - lastWrite < interval) return;
    // Counting from now, not from the moment the line was due, keeps one slow frame from being
    // followed by a burst of lines.
    lastWrite = now;
    write(done);
}

void Progress::end(int64_t done) {
    // This skips the interval test, so the last count appears even when frameDone has just held it
    // back.
    write(done);
    if (terminal) std::fputc('\n', out);
}

void Progress::interrupt() {
    // Before the first write no line is open, and a newline would only leave a blank one.
    if (terminal && written) std::fputc('\n', out);
}
