// Keys are told apart by scancode, as the GUI's SDL back-end indexes them.
#include "app/KeyHold.h"

namespace {
// Passes each key event on or queues it in held_. mustWait checks its order against the events
// still queued; only then does admit apply the one-change limit and record the new state.
// beginFrame starts each frame by clearing the limits and retrying the queue, oldest first.
bool isKeyEvent(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
}

bool isModifier(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
}
}  // namespace

bool KeyHold::mustWait(const SDL_Event& event, const Waiting& waiting) {
    const SDL_Scancode scancode = event.key.keysym.scancode;
    if (keys_[scancode].held > 0) return true;
    return isModifier(scancode) ? waiting.any : waiting.modifier;
}

bool KeyHold::admit(const SDL_Event& event) {
    Key& key = keys_[event.key.keysym.scancode];
    const bool down = event.type == SDL_KEYDOWN;
    // A repeat of a key already down changes nothing the GUI reads.
    if (down == key.down) return true;
    // With a press and release in one frame, the press set the flag, so the release is held until
    // beginFrame clears it.
    if (key.changedThisFrame) return false;
    key.down = down;
    key.changedThisFrame = true;
    return true;
}

void KeyHold::hold(const SDL_Event& event, Waiting& waiting) {
    keys_[event.key.keysym.scancode].held += 1;
    waiting.any = true;
    waiting.modifier = waiting.modifier || isModifier(event.key.keysym.scancode);
}

std::vector<SDL_Event> KeyHold::beginFrame() {
    for (auto& [scancode, key] : keys_) {
        key.changedThisFrame = false;
        // hold() counts again during the walk, so an event waits only for those ahead of it that
        // stay queued. A held C release and the Ctrl release behind it can thus leave together, in
        // that order.
        key.held = 0;
    }
    std::vector<SDL_Event> ready;
    Waiting waiting;
    for (auto it = held_.begin(); it != held_.end();) {
        if (!mustWait(*it, waiting) && admit(*it)) {
            ready.push_back(*it);
            it = held_.erase(it);
        } else {
            hold(*it, waiting);
            ++it;
        }
    }
    return ready;
}

bool KeyHold::passNow(const SDL_Event& event) {
    if (!isKeyEvent(event)) return true;
    Waiting waiting;
    for (const SDL_Event& held : held_) {
        waiting.any = true;
        waiting.modifier = waiting.modifier || isModifier(held.key.keysym.scancode);
    }
    if (!mustWait(event, waiting) && admit(event)) return true;
    hold(event, waiting);
    held_.push_back(event);
    return false;
}
