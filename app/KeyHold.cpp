// Keys are told apart by scancode, as the GUI's SDL back-end indexes them.
#include "app/KeyHold.h"

namespace {
bool isKeyEvent(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
}
}  // namespace

bool KeyHold::admit(Key& key, const SDL_Event& event) {
    const bool down = event.type == SDL_KEYDOWN;
    // A repeat of a key already down changes nothing the GUI reads.
    if (down == key.down) return true;
    if (key.changedThisFrame) return false;
    key.down = down;
    key.changedThisFrame = true;
    return true;
}

std::vector<SDL_Event> KeyHold::beginFrame() {
    std::vector<SDL_Event> ready;
    for (auto& [scancode, key] : keys_) {
        key.changedThisFrame = false;
        while (!key.held.empty() && admit(key, key.held.front())) {
            ready.push_back(key.held.front());
            key.held.pop_front();
        }
    }
    return ready;
}

bool KeyHold::passNow(const SDL_Event& event) {
    if (!isKeyEvent(event)) return true;
    Key& key = keys_[event.key.keysym.scancode];
    if (key.held.empty() && admit(key, event)) return true;
    key.held.push_back(event);
    return false;
}
