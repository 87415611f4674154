// Export Demo as the editor runs it. The temporary document goes to the
// system's temporary directory (made with mkstemp, so two editors never share
// one), which keeps the user's directory clean even if the editor dies; it is
// removed when the child has ended. The child is /proc/self/exe, this very
// binary even if the file on disk has been replaced since it started.
#include "editor/ExportDemo.h"
#include <imgui.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Event.h"
#include "editor/Editor.h"
#include "editor/FileActions.h"
#include "editor/FileNameField.h"

namespace {
// Beats past this end the run; an export goes no further by default either.
const double runEndBeat = 301.0;
const char* const ownBinary = "/proc/self/exe";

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

void removeTemporaryDocument(RunningExport& current) {
    if (!current.document.empty()) std::remove(current.document.c_str());
    current.document.clear();
}

// The document as it is now, in a file of its own; false with the reason.
bool writeTemporaryDocument(RunningExport& current, Demo& demo, std::string& reason) {
    current.document = makeTemporaryDocument(reason);
    if (current.document.empty()) return false;
    if (writeDocument(demo, current.document.c_str(), &reason)) return true;
    removeTemporaryDocument(current);
    return false;
}

void startExport(Editor& editor, Demo& demo, const std::string& documentName) {
    RunningExport& current = editor.exportRun;
    std::string reason;
    const std::string output = exportOutputName(documentName);
    if (!writeTemporaryDocument(current, demo, reason))
        return reportFileStatus(editor.status, "Export Demo failed: " + reason, true);
    const auto arguments = exportArguments(output, current.document, exportEndBeat(demo));
    if (!current.child.start(ownBinary, arguments, reason)) {
        removeTemporaryDocument(current);
        return reportFileStatus(editor.status, "Export Demo failed: " + reason, true);
    }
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
    double end = 0.0;
    for (const Event* event : demo.events) end = std::max(end, double(event->end));
    return end > 0.0 ? std::min(end, runEndBeat) : runEndBeat;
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
    const std::string refusal = fileNameRefusal(editor.fileName);
    if (!refusal.empty()) return refuseFileAction(editor.status, "Export Demo", refusal);
    if (session.demo()) startExport(editor, *session.demo(), session.fileName);
}

void pollExportDemo(Editor& editor) {
    RunningExport& current = editor.exportRun;
    if (!current.child.poll()) return;
    removeTemporaryDocument(current);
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
    removeTemporaryDocument(current);
    std::printf("Export of %s stopped: the editor quit\n", current.output.c_str());
}
