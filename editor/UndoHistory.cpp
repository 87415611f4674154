// The undo history's bookkeeping: the applied prefix, the redo branch, the
// open step and the cap.
#include "editor/UndoHistory.h"
#include <utility>

void UndoHistory::dropRedoBranch() {
    // Newest first, the reverse of the order in which they were made.
    while (steps_.size() > done_) steps_.pop_back();
}

void UndoHistory::record(std::unique_ptr<UndoStep> step, const void* mergeKey) {
    if (!step) return;
    if (mergeKey && mergeKey == openKey_ && done_ > 0 && steps_[done_ - 1]->absorb(*step))
        return;
    seal();
    if (step->changesNothing()) return;
    dropRedoBranch();
    steps_.push_back(std::move(step));
    ++done_;
    openKey_ = mergeKey;
    if (steps_.size() > capacity) {
        steps_.pop_front();
        --done_;
    }
}

void UndoHistory::perform(std::unique_ptr<UndoStep> step, Demo& demo, UndoObserver& observer) {
    if (!step) return;
    step->redo(demo, observer);
    seal();
    record(std::move(step));
}

bool UndoHistory::undo(Demo& demo, UndoObserver& observer) {
    seal();
    if (done_ == 0) return false;
    --done_;
    steps_[done_]->undo(demo, observer);
    return true;
}

bool UndoHistory::redo(Demo& demo, UndoObserver& observer) {
    seal();
    if (done_ == steps_.size()) return false;
    steps_[done_]->redo(demo, observer);
    ++done_;
    return true;
}

void UndoHistory::seal() {
    if (openKey_ && done_ > 0 && done_ == steps_.size() && steps_[done_ - 1]->changesNothing()) {
        steps_.pop_back();
        --done_;
    }
    openKey_ = nullptr;
}

void UndoHistory::clear() {
    openKey_ = nullptr;
    done_ = 0;
    dropRedoBranch();
}
