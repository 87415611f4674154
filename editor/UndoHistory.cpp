// The undo history's bookkeeping: the applied prefix, the redo branch, the
// open step, the cap, and what the steps hold counted in the memory budget.
#include "editor/UndoHistory.h"
#include <utility>

// Keeps the steps in one deque, where done_ parts the applied ones from the redo branch, and keeps
// the budget's reservation in line with what they hold. Edits enter through record() or perform(),
// while undo() and redo() move the boundary by one; these end in fit() when held bytes may have
// changed, which drops steps until the budget accepts the sum. The budget can also call in through
// yieldMemory(), which busy_ shuts out while a step's own undo or redo runs.
UndoHistory::UndoHistory(MemoryBudget& budget) : budget_(&budget) { budget_->addYielder(*this); }

UndoHistory::~UndoHistory() {
    budget_->removeYielder(*this);
    clear();
}

UndoHistory::UndoHistory(UndoHistory&& other) noexcept : budget_(other.budget_) {
    budget_->addYielder(*this);
    take(other);
}

UndoHistory& UndoHistory::operator=(UndoHistory&& other) noexcept {
    if (this == &other) return *this;
    // Must come before budget_ changes, so the old reservation is given back to the budget that
    // counted it.
    clear();
    budget_->removeYielder(*this);
    budget_ = other.budget_;
    budget_->addYielder(*this);
    take(other);
    return *this;
}

// Steps, position and reservation change hands; the budget's count stays.
void UndoHistory::take(UndoHistory& other) {
    steps_ = std::move(other.steps_);
    done_ = std::exchange(other.done_, 0);
    openKey_ = std::exchange(other.openKey_, nullptr);
    held_ = std::exchange(other.held_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
    // A moved-from deque has unspecified contents; it must be empty to agree with the zeroed
    // done_.
    other.steps_.clear();
}

void UndoHistory::push(std::unique_ptr<UndoStep> step) {
    const size_t bytes = step->heldBytes();
    held_ += bytes;
    steps_.push_back(Entry{std::move(step), bytes});
}

// Only an applied step is taken from the front: the redo branch must keep
// the steps nearest the present.
void UndoHistory::popFront() {
    held_ -= steps_.front().bytes;
    steps_.pop_front();
    if (--done_ == 0) openKey_ = nullptr;
}

void UndoHistory::popBack() {
    held_ -= steps_.back().bytes;
    // True only without a redo branch, when the last entry is itself an applied step.
    if (done_ == steps_.size()) {
        --done_;
        openKey_ = nullptr;
    }
    steps_.pop_back();
}

void UndoHistory::dropRedoBranch() {
    // Newest first, the reverse of the order in which they were made.
    while (steps_.size() > done_) popBack();
}

void UndoHistory::dropOldest() {
    if (done_ > 0)
        popFront();
    else
        popBack();
}

void UndoHistory::recount(Entry& entry) {
    held_ -= entry.bytes;
    entry.bytes = entry.step->heldBytes();
    held_ += entry.bytes;
}

void UndoHistory::fit() {
    // The old reservation goes first, so the whole of held_ is asked for afresh rather than on top
    // of it.
    budget_->releaseYielding(reserved_);
    reserved_ = 0;
    while (!budget_->reserveYielding(held_)) {
        if (steps_.empty()) return;
        dropOldest();
    }
    reserved_ = held_;
}

void UndoHistory::yieldMemory(size_t bytes) {
    if (busy_) return;
    // With 100 reserved and 30 asked for, steps go until at most 70 is held; asking for more than
    // is reserved gives 0 instead of wrapping round.
    const size_t keep = bytes < reserved_ ? reserved_ - bytes : 0;
    while (held_ > keep && !steps_.empty()) dropOldest();
    budget_->releaseYielding(reserved_ - held_);
    reserved_ = held_;
}

void UndoHistory::record(std::unique_ptr<UndoStep> step, const void* mergeKey) {
    if (!step) return;
    if (mergeKey && mergeKey == openKey_ && done_ > 0 &&
        steps_[done_ - 1].step->absorb(*step)) {
        recount(steps_[done_ - 1]);
        fit();
        return;
    }
    seal();
    // Checked before the redo branch is dropped, so an edit without effect leaves redo possible.
    if (step->changesNothing()) return;
    dropRedoBranch();
    push(std::move(step));
    ++done_;
    openKey_ = mergeKey;
    if (steps_.size() > capacity) popFront();
    fit();
}

void UndoHistory::perform(std::unique_ptr<UndoStep> step, Demo& demo, UndoObserver& observer) {
    if (!step) return;
    busy_ = true;
    step->redo(demo, observer);
    busy_ = false;
    // Closes the open step, so the one performed cannot fold into it.
    seal();
    record(std::move(step));
}

bool UndoHistory::undo(Demo& demo, UndoObserver& observer) {
    seal();
    if (done_ == 0) return false;
    --done_;
    Entry& entry = steps_[done_];
    busy_ = true;
    entry.step->undo(demo, observer);
    busy_ = false;
    // An undo can move an object into or out of the step, which changes what it holds. The entry
    // must not be used after fit(), which may drop it.
    recount(entry);
    fit();
    return true;
}

bool UndoHistory::redo(Demo& demo, UndoObserver& observer) {
    seal();
    if (done_ == steps_.size()) return false;
    Entry& entry = steps_[done_];
    busy_ = true;
    entry.step->redo(demo, observer);
    busy_ = false;
    ++done_;
    recount(entry);
    fit();
    return true;
}

void UndoHistory::seal() {
    if (openKey_ && done_ > 0 && done_ == steps_.size() &&
        steps_[done_ - 1].step->changesNothing()) {
        popBack();
        fit();
    }
    openKey_ = nullptr;
}

void UndoHistory::clear() {
    openKey_ = nullptr;
    // With nothing counted as applied, dropRedoBranch() removes all steps, newest first.
    done_ = 0;
    dropRedoBranch();
    fit();
}
