// Dear ImGui 1.86 reads each key's state once per frame, so a key pressed
// and released between two frames would never be seen down. KeyHold sits
// between SDL's key events and the GUI: it lets each key change state at
// most once per frame and keeps the rest for the frames that follow. A quick
// press is then down for one frame and up in the next, whatever the frame
// rate, and nothing is dropped.
//
// One key's events keep their order. Modifiers (Ctrl, Shift, Alt, GUI) keep
// theirs against every other key: a modifier change waits behind any held
// key event, and any key event behind a held modifier change, so Ctrl is
// never let go before the key pressed with it. Other keys do not wait for
// each other, so typing is not slowed. Text and mouse events pass straight.
#pragma once
#include <SDL.h>
#include <list>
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
        bool down = false;  // as the GUI last saw it
        bool changedThisFrame = false;
        int held = 0;  // events of this key waiting
    };
    // What the events still waiting, up to some point in the queue, hold back.
    struct Waiting {
        bool any = false;
        bool modifier = false;
    };
    bool mustWait(const SDL_Event& event, const Waiting& waiting);
    // Whether the key may change as the event says in this frame; notes it if so.
    bool admit(const SDL_Event& event);
    void hold(const SDL_Event& event, Waiting& waiting);

    std::map<SDL_Scancode, Key> keys_;
    std::list<SDL_Event> held_;
};
