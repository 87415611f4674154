// Session: one place where the current document changes hands.
#include "app/Session.h"
#include <utility>

void Session::replace(LoadedDocument next) {
    LoadedDocument old = exchange(std::move(next));
    if (old.demo || old.gl) replaced_.push_back(std::move(old));
}

void Session::frameDrawn() {
    replaced_.clear();
    if (current_.gl) current_.gl->deleteForgotten();
}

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
