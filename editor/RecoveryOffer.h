// The offer of recovery copies: when the editor is shown and the document
// has copies newer than its file (unsaved work of an earlier run, see
// document/Recovery.h), a small window names the first and offers
// "Restore", "Keep for later" and "Discard".
//
// Restore makes the copy's content the document's unsaved state under the
// document's own name, so Save writes the document; once saved, the copy is
// removed (editor/FileActions.h) and never offered again. Keep for later
// leaves the copy for the next start. Discard removes it, and only ever a
// file with a recovery copy's name. Each copy is offered once per run, the
// next after it.
#pragma once
#include <string>
#include <vector>

struct FileStatus;
class Session;

// Part of the editor, found anew whenever the session replaces the document.
struct RecoveryOffer {
    // The copies still to offer, the one shown first.
    std::vector<std::string> copies;
};

// The copies of the session's document to offer, all but one restored into
// it already. At start-up and whenever the document is replaced.
void findRecoveryCopies(RecoveryOffer& offer, const Session& session);
// At start-up: one line naming every copy found, on standard output and the
// status line.
void noteRecoveryCopies(const RecoveryOffer& offer, const Session& session, FileStatus& status);
// Once a frame while the editor is shown; what its buttons did goes to status.
void drawRecoveryOffer(RecoveryOffer& offer, Session& session, FileStatus& status);
