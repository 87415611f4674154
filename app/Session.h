// The session: the current document with its GL side, the file name Save and
// Load use, and the "document replaced" notification. Replacing the document
// (start-up, Load, New) puts the new one in place, tells every listener (the
// editor drops its history and every pick it held in the old document), and
// keeps the old document and its GL objects until the frame is drawn: a Load
// runs in the middle of the GUI frame, whose draw list may already name the
// old document's textures. It also knows whether the document has changed
// since it was put in place or last saved. It owns the memory budget its
// documents' GL sides, the music texture and the undo history reserve from
// (document/MemoryBudget.h), made when the session is.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "document/MemoryBudget.h"
#include "document/Recovery.h"
#include "render/DocumentBuild.h"

class Session {
public:
    // Its budget's limit from the environment (documentMemoryBudget).
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // None before the first document is in place.
    Demo* demo() const { return current_.demo.get(); }
    DocumentGl* gl() const { return current_.gl.get(); }
    // What every document put in place here is built under.
    MemoryBudget& memory() { return memory_; }

    // Makes next the current document; the old one is destroyed by the next
    // frameDrawn.
    void replace(LoadedDocument next);
    // Makes next the current document and hands the old one back.
    LoadedDocument exchange(LoadedDocument next);

    // Once the frame is drawn: destroys the documents replaced since the last
    // call and deletes the GL objects the current one has forgotten.
    void frameDrawn();

    // Called after every replacement, with the new document in place, until
    // stopFollowing is given the number returned.
    int onReplaced(std::function<void()> listener);
    void stopFollowing(int listener);

    // What Save, Load and Export Demo use: the editor's file name field sets
    // it as it is typed.
    std::string fileName = "untitled.demo";
    // The file the current document was read from or last saved to, whatever
    // has been typed into the field since: its recovery copy goes beside it.
    std::string documentName = "untitled.demo";

    // Marked saved at every replacement and after each successful Save.
    UnsavedChanges changes;
    // The recovery copy whose work the document holds since it was restored
    // (empty for none): a later recovery copy may replace it, and a Save
    // removes it.
    std::string restoredCopy;

private:
    // Outlives the documents, which give their memory back as they go.
    MemoryBudget memory_ = documentMemoryBudget();
    LoadedDocument current_;
    std::vector<LoadedDocument> replaced_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 0;
};
