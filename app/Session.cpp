// Session: one place where the current document changes hands.
#include "app/Session.h"
#include <algorithm>
#include <utility>

void Session::replace(LoadedDocument next) {
    LoadedDocument old = exchange(std::move(next));
    // The first replacement gets back an old document with neither side set, so nothing is queued
    // for it.
    if (old.demo || old.gl) replaced_.push_back(std::move(old));
}

void Session::frameDrawn() {
    replaced_.clear();
    if (current_.gl) current_.gl->deleteForgotten();
}

LoadedDocument Session::exchange(LoadedDocument next) {
    // After the swap, next holds the old document, still alive while the listeners run.
    std::swap(current_, next);
    // A document just put in place has nothing unsaved yet.
    if (current_.demo) changes.markSaved(*current_.demo);
    // A listener must not call onReplaced or stopFollowing from here: either changes the vector
    // being walked.
    for (const auto& listener : listeners_) listener.second();
    return next;
}

int Session::onReplaced(std::function<void()> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    // Numbers count up from 0 and are not reused after a removal, so an old number never matches a
    // later listener.
    return nextListener_++;
}

void Session::stopFollowing(int listener) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const auto& entry) { return entry.first == listener; }),
                     listeners_.end());
}
