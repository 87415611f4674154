// Key release rules of the frame loop.
#include "app/Keys.h"

KeyAction keyReleaseAction(SDL_Keycode symbol, Uint16 modifiers) {
    if (symbol == SDLK_ESCAPE) return KeyAction::Quit;
    if (symbol == SDLK_t && (modifiers & (KMOD_LCTRL | KMOD_RCTRL))) return KeyAction::ToggleEditor;
    return KeyAction::None;
}
