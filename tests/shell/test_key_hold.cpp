// The key hold between SDL and the GUI: a press and release in one frame are
// seen in two, every press of a burst counts, modifiers keep their order
// against the keys pressed with them, other keys do not wait for each other,
// repeats and text and mouse events pass at once.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "app/KeyHold.h"

namespace {

// Zeroing the event first leaves the fields not set here, such as key.repeat, at 0, so a repeat in
// the cases is only a second key down with no key up between. For text and mouse events the
// scancode is a filler that describe never reads.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}

// What the GUI receives over frames: each frame's events as "+A -A" (down,
// up, by scancode name), "text" or "mouse", given each frame's new events.
std::vector<std::string> framesSeen(const std::vector<std::vector<SDL_Event>>& polled,
                                    int extraFrames) {
    // One hold serves all the frames, since a release held back in one frame has to come out in a
    // later one.
    KeyHold hold;
    std::vector<std::string> seen;
    auto describe = [](const SDL_Event& e) {
        // The type is checked before the scancode is read, because text and mouse events use other
        // members of the SDL_Event union.
        if (e.type == SDL_TEXTINPUT) return std::string("text");
        if (e.type == SDL_MOUSEMOTION) return std::string("mouse");
        const char sign = e.type == SDL_KEYDOWN ? '+' : '-';
        return std::string(1, sign) + SDL_GetScancodeName(e.key.keysym.scancode);
    };
    // The extra frames bring no new events and only let held ones come out: one polled frame with
    // extraFrames 1 gives two strings.
    for (size_t frame = 0; frame < polled.size() + size_t(extraFrames); ++frame) {
        std::string text;
        // Held events come out before the frame's new ones are offered to passNow, so a new press
        // cannot overtake an older release: the quick Ctrl tap gives "-Left Ctrl +A " in its
        // second frame.
        for (const SDL_Event& e : hold.beginFrame()) text += describe(e) + " ";
        // In the extra frames polled has no entry, so indexing it would read past its end.
        if (frame < polled.size())
            for (const SDL_Event& e : polled[frame])
                if (hold.passNow(e)) text += describe(e) + " ";
        // A frame that saw nothing still adds an empty string, which keeps index and frame number
        // equal.
        seen.push_back(text);
    }
    return seen;
}

const SDL_Scancode ret = SDL_SCANCODE_RETURN, ctrl = SDL_SCANCODE_LCTRL, a = SDL_SCANCODE_A,
                   end = SDL_SCANCODE_END;

// Each case gets its own KeyHold, so no key stays down from one row to the next.
TEST(KeyHold, EveryPressIsSeenDownForAFrame) {
    const struct {
        std::vector<std::vector<SDL_Event>> polled;
        // This is the size of want less the size of polled; any other number fails the comparison
        // by length alone, as two presses in one frame need 4 - 1 = 3.
        int extraFrames;
        std::vector<std::string> want;
        const char* what;
    } cases[] = {
        {{{keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYUP, ret)}},
         1,
         {"+Return ", "-Return "},
         "press and release in one frame: seen in two"},
        {{{keyEvent(SDL_KEYDOWN, ret)}, {keyEvent(SDL_KEYUP, ret)}},
         0,
         {"+Return ", "-Return "},
         "a press held over a frame passes unchanged"},
        {{{keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYUP, ret), keyEvent(SDL_KEYDOWN, ret),
           keyEvent(SDL_KEYUP, ret)}},
         3,
         {"+Return ", "-Return ", "+Return ", "-Return "},
         "two presses in one frame: both counted, in order"},
        {{{keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYUP, ret)},
          {keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYUP, ret)}},
         2,
         {"+Return ", "-Return ", "+Return ", "-Return "},
         "a new press behind a held release waits its turn"},
        {{{keyEvent(SDL_KEYDOWN, ctrl), keyEvent(SDL_KEYDOWN, a), keyEvent(SDL_KEYUP, a),
           keyEvent(SDL_KEYUP, ctrl)}},
         1,
         {"+Left Ctrl +A ", "-A -Left Ctrl "},
         "Ctrl+A within one frame: both down together, then both up"},
        {{{keyEvent(SDL_KEYDOWN, ctrl)},
          {keyEvent(SDL_KEYDOWN, end), keyEvent(SDL_KEYUP, end), keyEvent(SDL_KEYUP, ctrl)}},
         1,
         {"+Left Ctrl ", "+End ", "-End -Left Ctrl "},
         "Ctrl is not let go before the End pressed with it"},
        {{{keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYDOWN, ret)},
          {keyEvent(SDL_KEYUP, ret)}},
         0,
         {"+Return +Return +Return ", "-Return "},
         "repeats of a key already down pass at once"},
        {{{keyEvent(SDL_KEYDOWN, ctrl), keyEvent(SDL_KEYUP, ctrl), keyEvent(SDL_KEYDOWN, a),
           keyEvent(SDL_KEYUP, a)}},
         2,
         {"+Left Ctrl ", "-Left Ctrl +A ", "-A "},
         "a key pressed after a quick Ctrl tap is not seen with Ctrl"},
        {{{keyEvent(SDL_KEYDOWN, a), keyEvent(SDL_TEXTINPUT, a), keyEvent(SDL_KEYUP, a),
           keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYUP, ret), keyEvent(SDL_TEXTINPUT, a)}},
         1,
         {"+A text +Return text ", "-A -Return "},
         "typing is not slowed: other keys and text do not wait"},
        {{{keyEvent(SDL_KEYDOWN, ret), keyEvent(SDL_KEYUP, ret), keyEvent(SDL_MOUSEMOTION, ret)}},
         1,
         {"+Return mouse ", "-Return "},
         "mouse events are never held"},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, and what tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(framesSeen(c.polled, c.extraFrames), c.want) << c.what;
}

}  // namespace
