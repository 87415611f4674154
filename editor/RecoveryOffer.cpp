// The recovery offer's window and its three actions. The window stands in
// the middle of the screen at a fixed size, its buttons on its last row,
// however long the copy's name.
#include "editor/RecoveryOffer.h"
#include <imgui.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include "app/Session.h"
#include "document/Recovery.h"
#include "editor/FileActions.h"
#include "render/DocumentBuild.h"

namespace {
const ImVec2 windowSize(520.0f, 150.0f);

// The tests run in order, each needing the one before: the file's time, its local form, then its
// text. A copy that has vanished meanwhile still gives a phrase that fits the sentence in the
// window.
std::string modifiedText(const std::string& path) {
    struct stat info;
    tm local{};
    char text[32];
    if (stat(path.c_str(), &info) != 0 || !localtime_r(&info.st_mtime, &local) ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "at a time unknown";
    return std::string("on ") + text;
}

// Every step that can refuse comes before the session is touched, so a failed restore leaves the
// document as it was and the copy still on offer.
void restore(RecoveryOffer& offer, Session& session, FileStatus& status) {
    // A string of its own, because replacing the document fills offer.copies anew while the name
    // is still needed for the status line.
    const std::string copy = offer.copies.front();
    std::string reason;
    LoadedDocument loaded = readDocumentFile(copy.c_str(), session.memory(), &reason);
    if (!loaded) return reportFileStatus(status, "Restore failed: " + reason, true);
    // Must come before replace(), which destroys the document holding those changes; it is not
    // reached when the copy cannot be read.
    if (!keepUnsavedWork(session))
        return reportFileStatus(status, "Restore refused: the unsaved changes cannot be kept",
                                true);
    // Set first: the replacement looks for copies to offer, and this one is
    // no longer one of them.
    session.restoredCopy = copy;
    session.replace(std::move(loaded));
    // Unsaved against the document's file, whatever the copy was read from.
    session.changes.markSavedAs(fingerprintFile(session.documentName));
    session.changes.check(*session.demo());
    reportFileStatus(status,
                     "Restored " + copy + " into " + session.documentName + ": Save keeps it",
                     false);
}

// The copy leaves the list before anything is tried, so a refused or failed removal is reported
// once and the window moves on to the next copy. The name is checked against the document right
// before the removal, so no other file is deleted through this button.
void discard(RecoveryOffer& offer, const Session& session, FileStatus& status) {
    const std::string copy = offer.copies.front();
    offer.copies.erase(offer.copies.begin());
    if (!isRecoveryCopyOf(copy, session.documentName))
        return reportFileStatus(status, "Discard refused: " + copy + " is no recovery copy",
                                true);
    if (std::remove(copy.c_str()) != 0)
        return reportFileStatus(status, "Cannot discard " + copy + ": " + std::strerror(errno),
                                true);
    reportFileStatus(status, "Discarded " + copy, false);
}

// Touches only the list: the file stays on disk, where a later search can find it again.
void keepForLater(RecoveryOffer& offer, FileStatus& status) {
    const std::string copy = offer.copies.front();
    offer.copies.erase(offer.copies.begin());
    reportFileStatus(status, "Kept " + copy + " for later", false);
}

// Needs at least one copy in the list, which drawRecoveryOffer checks; the subtraction below
// relies on it too.
void drawOffer(RecoveryOffer& offer, Session& session, FileStatus& status) {
    // Refers into the list that the buttons change, so it must not be read once an action has run.
    const std::string& copy = offer.copies.front();
    const float buttons = ImGui::GetFrameHeightWithSpacing();
    // The text gets the height left above one row of buttons; a long name wraps and scrolls inside
    // this child instead of pushing the buttons out.
    ImGui::BeginChild("##copy", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - buttons));
    ImGui::TextWrapped("Unsaved work of %s was kept %s in", session.documentName.c_str(),
                       modifiedText(copy).c_str());
    ImGui::TextWrapped("%s", copy.c_str());
    ImGui::TextWrapped("Restore puts it in place of the document, unsaved; Save then writes %s.",
                       session.fileName.c_str());
    if (const size_t more = offer.copies.size() - 1; more > 0)
        ImGui::Text("%zu more recovery %s after this one.", more, more == 1 ? "copy" : "copies");
    ImGui::EndChild();
    // Returns at once: the list may be different now, and the other buttons belong to the copy
    // just handled.
    if (ImGui::Button("Restore")) return restore(offer, session, status);
    ImGui::SameLine();
    if (ImGui::Button("Keep for later")) return keepForLater(offer, status);
    ImGui::SameLine();
    if (ImGui::Button("Discard")) discard(offer, session, status);
}
}  // namespace

// Replaces the whole list, so copies kept or discarded earlier are gone from it only if the search
// no longer returns them. The copy restored in this session is taken out here, since its content
// is already in the document.
void findRecoveryCopies(RecoveryOffer& offer, const Session& session) {
    offer.copies = recoveryCopiesToOffer(session.documentName);
    const auto restored = std::find(offer.copies.begin(), offer.copies.end(), session.restoredCopy);
    if (restored != offer.copies.end()) offer.copies.erase(restored);
}

// Only reports and leaves the list as it is, so the window still offers each copy named here.
void noteRecoveryCopies(const RecoveryOffer& offer, const Session& session, FileStatus& status) {
    if (offer.copies.empty()) return;
    const bool one = offer.copies.size() == 1;
    std::string text = one ? "Recovery copy newer than " : "Recovery copies newer than ";
    text += session.documentName + ": ";
    for (size_t i = 0; i < offer.copies.size(); ++i)
        text += (i ? ", " : "") + offer.copies[i];
    text += one ? " (the editor, Ctrl+T, offers to restore it)"
                : " (the editor, Ctrl+T, offers to restore them)";
    reportFileStatus(status, text, false);
}

void drawRecoveryOffer(RecoveryOffer& offer, Session& session, FileStatus& status) {
    if (offer.copies.empty()) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of one half puts the window's centre, not its corner, on this point: on a 1280 x
    // 720 display its top left corner is at 380, 285. Set only when the window appears, so the
    // user can drag it away.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(windowSize, ImGuiCond_Always);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Recovery copy", nullptr, flags)) drawOffer(offer, session, status);
    // Dear ImGui needs End after every Begin, even one that returned false.
    ImGui::End();
}
