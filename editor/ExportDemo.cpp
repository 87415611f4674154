// Export Demo as the editor runs it. The temporary document is written to
// the system's temporary directory (made with mkstemp, so two editors never
// share one), opened, and removed at once; the child inherits the open file,
// so neither a killed editor nor a killed export leaves it behind. The child
// is /proc/self/exe, this very binary even if the file on disk has been
// replaced since it started.
#include "editor/ExportDemo.h"
#include <fcntl.h>
#include <imgui.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Event.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"
#include "rules/ExportChild.h"
#include "editor/FileActions.h"

namespace {
const char* const ownBinary = "/proc/self/exe";

// The child reads the document through this descriptor, its file already
// removed.
const char* const givenDocument = "/proc/self/fd/3";

// A new, empty, private file in the temporary directory; empty on failure.
std::string makeTemporaryDocument(std::string& reason) {
    const char* directory = std::getenv("TMPDIR");
    std::string name = std::string(directory && *directory ? directory : "/tmp") +
                       "/tarvik-export-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return reason = "cannot make a temporary document in " + name, std::string();
    close(fd);
    return name;
}

// The document as it is now, open for reading in a file that is already
// removed: nothing is left in the temporary directory whatever becomes of
// the editor or the export. -1 with the reason on failure.
int writeTemporaryDocument(Demo& demo, std::string& reason) {
    const std::string name = makeTemporaryDocument(reason);
    if (name.empty()) return -1;
    int fd = -1;
    if (writeDocument(demo, name.c_str(), &reason)) {
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) reason = "cannot read back " + name + ": " + std::strerror(errno);
    }
    std::remove(name.c_str());
    return fd;
}

void startExport(Editor& editor, Demo& demo, const std::string& documentName) {
    RunningExport& current = editor.exportRun;
    std::string reason;
    const std::string output = exportOutputName(documentName);
    const int document = writeTemporaryDocument(demo, reason);
    if (document < 0)
        return reportFileStatus(editor.status, "Export Demo failed: " + reason, true);
    const auto arguments = exportArguments(output, givenDocument, exportEndBeat(demo));
    const bool started = current.child.start(ownBinary, arguments, reason, document);
    close(document);
    if (!started) return reportFileStatus(editor.status, "Export Demo failed: " + reason, true);
    current.output = output;
    // The progress takes the status line's place until the export ends.
    clearFileStatus(editor.status);
    std::printf("Exporting %s\n", output.c_str());
}
}  // namespace

std::string exportOutputName(const std::string& documentName) {
    const size_t slash = documentName.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = documentName.rfind('.');
    // A leading dot names a hidden file, not an extension.
    const bool hasExtension = dot != std::string::npos && dot > base;
    std::string output = hasExtension ? documentName.substr(0, dot) : documentName;
    output += ".mp4";
    // "clip.mp4" must not be exported over itself.
    return output == documentName ? documentName + ".mp4" : output;
}

double exportEndBeat(const Demo& demo) {
    if (demo.end) return double(*demo.end);
    double end = 0.0;
    for (const Event* event : demo.events) end = std::max(end, double(event->end));
    return end > 0.0 ? std::min(end, double(runEndBeat)) : double(runEndBeat);
}

std::vector<std::string> exportArguments(const std::string& output, const std::string& document,
                                         double toBeat) {
    // Seventeen digits give the very double back, so the range ends exactly.
    char to[32];
    std::snprintf(to, sizeof to, "%.17g", toBeat);
    return {"tarvik", "--export", output, "--to", to, "--", document};
}

void exportDemo(Editor& editor, const Session& session) {
    const RunningExport& current = editor.exportRun;
    if (current.child.running())
        return refuseFileAction(editor.status, "Export Demo",
                                "the export to " + current.output + " is still running");
    if (session.demo()) startExport(editor, *session.demo(), session.fileName);
}

void pollExportDemo(Editor& editor) {
    RunningExport& current = editor.exportRun;
    if (!current.child.poll()) return;
    const ChildEnd& end = current.child.end();
    reportFileStatus(editor.status,
                     exportResultText(current.output, end, current.child.lastLine()),
                     end.signalled || end.code != 0);
}

void drawExportProgress(const RunningExport& current) {
    if (!current.child.running()) return;
    const ExportChild& child = current.child;
    const float fraction = child.total() > 0 ? float(child.done()) / float(child.total()) : 0.0f;
    ImGui::SameLine();
    ImGui::ProgressBar(fraction, ImVec2(120.0f, 0.0f));
    ImGui::SameLine();
    const std::string& progress = child.progressLine();
    ImGui::Text("Exporting %s: %s", current.output.c_str(),
                progress.empty() ? "starting" : progress.c_str());
}

void stopExportDemo(Editor& editor) {
    RunningExport& current = editor.exportRun;
    if (!current.child.running()) return;
    current.child.stop();
    std::printf("Export of %s stopped: the editor quit\n", current.output.c_str());
}
