// Session: one place where the current document changes hands.
#include "app/Session.h"
#include <utility>

void Session::replace(LoadedDocument next) { exchange(std::move(next)); }

LoadedDocument Session::exchange(LoadedDocument next) {
    std::swap(current_, next);
    // A document just put in place has nothing unsaved yet.
    if (current_.demo) changes.markSaved(*current_.demo);
    for (const auto& listener : listeners_) listener();
    return next;
}

void Session::onReplaced(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}
