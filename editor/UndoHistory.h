// The editor's undo history: a list of steps, each one edit of the document
// that can be taken back and done again. A step holds only what its edit
// changed (the fields' old and new values, or the object it took out of the
// document), never a copy of the document, so a drag in a document of large
// images costs a few floats. Objects an edit takes out of the document are
// kept alive inside its step, so pointers to them from other objects and from
// the document's GL side stay valid until the step itself goes.
//
// Steps are applied by the editor as it edits and recorded afterwards;
// structural edits (new, delete) may instead be performed by the history.
// Recording after an undo drops the steps that could have been redone. At
// most `capacity` steps are kept; the oldest go first.
//
// What the steps hold that the document does not (images and sources of
// objects taken out, replaced tracks and texts) counts against the document
// memory budget, where it gives way to the document itself: when the steps
// no longer fit, or the document needs their room, the oldest steps go (the
// redo branch last, its far end first), and undo simply stops earlier. A
// step that could not fit on its own goes too.
//
// An edit spread over many frames (a drag, typing into a name) is one step:
// records with the same merge key fold into the open step until seal() is
// called, which the editor does whenever no widget is active. An open step
// that ends up changing nothing is dropped when it is sealed.
//
// Pure logic: no GL and no GUI. What the GL side and the editor windows must
// do when an object leaves the document is told to an UndoObserver.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include "document/MemoryBudget.h"

struct Demo;
struct Effect;
struct Event;
struct ShaderProgram;
struct Texture;

// Told of the consequences of an undo or redo beyond the document itself.
class UndoObserver {
public:
    virtual ~UndoObserver() = default;
    // The object was just taken out of the document; it stays alive (owned by
    // a step) but must no longer be drawn, shown or picked.
    virtual void leaving(Event&) {}
    virtual void leaving(Effect&) {}
    virtual void leaving(ShaderProgram&) {}
    virtual void leaving(Texture&) {}
    // The document's music is another track now.
    virtual void musicChanged() {}
    // The program's sources are other texts now.
    virtual void sourcesChanged(ShaderProgram&) {}
    // The texture holds another image file now.
    virtual void imageChanged(Texture&) {}
};

class UndoStep {
public:
    virtual ~UndoStep() = default;
    virtual void undo(Demo& demo, UndoObserver& observer) = 0;
    virtual void redo(Demo& demo, UndoObserver& observer) = 0;
    // Takes in a later step of the same edit (same merge key); false when it
    // is of another kind, which then becomes a step of its own.
    virtual bool absorb(UndoStep& later) {
        (void)later;
        return false;
    }
    // True when undoing it would change nothing (a drag that came back).
    virtual bool changesNothing() const { return false; }
    // Bytes of what it holds that the document, as the step left it, does
    // not: an object taken out, the value a field no longer has.
    virtual size_t heldBytes() const { return 0; }
};

class UndoHistory : private MemoryYielder {
public:
    static constexpr size_t capacity = 100;

    // What the steps hold counts in budget (the session's), which outlives
    // the history.
    explicit UndoHistory(MemoryBudget& budget);
    ~UndoHistory() override;
    // A moved history takes the steps and their count in the budget along;
    // the one moved from is empty.
    UndoHistory(UndoHistory&& other) noexcept;
    UndoHistory& operator=(UndoHistory&& other) noexcept;

    // step has already been applied to the document. A non-null mergeKey
    // equal to that of the step still open folds step into it.
    void record(std::unique_ptr<UndoStep> step, const void* mergeKey = nullptr);
    // Applies step (its redo) and records it as a step of its own.
    void perform(std::unique_ptr<UndoStep> step, Demo& demo, UndoObserver& observer);
    // Take back the last step done, or do again the last one taken back;
    // false when there is none.
    bool undo(Demo& demo, UndoObserver& observer);
    bool redo(Demo& demo, UndoObserver& observer);
    // Ends the edit under way: the next record starts a step of its own.
    void seal();
    // Forgets every step (the document was replaced), destroying what they held.
    void clear();

    size_t undoCount() const { return done_; }
    size_t redoCount() const { return steps_.size() - done_; }
    // Whether a step is open to later records of its merge key.
    bool editOpen() const { return openKey_ != nullptr; }
    // What the steps hold, as counted in the budget.
    size_t heldBytes() const { return held_; }

private:
    struct Entry {
        std::unique_ptr<UndoStep> step;
        size_t bytes;  // its heldBytes() when last counted
    };

    void push(std::unique_ptr<UndoStep> step);
    void popFront();
    void popBack();
    void dropRedoBranch();
    void dropOldest();
    void recount(Entry& entry);
    // Brings the budget's count to held_, dropping the oldest steps while
    // they do not fit.
    void fit();
    void yieldMemory(size_t bytes) override;
    void take(UndoHistory& other);

    MemoryBudget* budget_;
    std::deque<Entry> steps_;
    size_t done_ = 0;  // steps_[0, done_) are applied, the rest were taken back
    const void* openKey_ = nullptr;
    size_t held_ = 0;      // the sum of the entries' bytes
    size_t reserved_ = 0;  // what the budget counts for them
    bool busy_ = false;    // inside an operation: the budget must not drop steps now
};
