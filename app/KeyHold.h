// Dear ImGui 1.86 reads each key's state once per frame, so a key pressed
// and released between two frames would never be seen down. KeyHold sits
// between SDL's events and the GUI: it lets each key change state at most
// once per frame and keeps the rest, in order, for the frames that follow.
// A quick press is then down for one frame and up in the next, whatever the
// frame rate; nothing is dropped and the order of one key's events is kept.
// Events that are not key events pass straight through.
#pragma once
#include <SDL.h>
#include <deque>
#include <map>
#include <vector>

class KeyHold {
public:
    // Starts a frame: the held key events that may reach the GUI now, oldest
    // first. Hand them over before this frame's new events.
    std::vector<SDL_Event> beginFrame();
    // Whether a newly polled event goes to the GUI now; when not, it is held.
    bool passNow(const SDL_Event& event);

private:
    struct Key {
        bool down = false;          // as the GUI last saw it
        bool changedThisFrame = false;
        std::deque<SDL_Event> held;
    };
    // Whether the event may go to the GUI in this frame; notes it if so.
    bool admit(Key& key, const SDL_Event& event);

    std::map<SDL_Scancode, Key> keys_;
};
