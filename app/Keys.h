// What a released key does to the frame loop. Both keys act on release only,
// so holding a key never repeats its action.
#pragma once
#include <SDL.h>

enum class KeyAction { None, Quit, ToggleEditor };

KeyAction keyReleaseAction(SDL_Keycode symbol, Uint16 modifiers);
