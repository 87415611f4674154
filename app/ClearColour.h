// The colour the player clears every frame to before the played effect draws.
// An export clears its frames to the same, so they match what the player
// shows.
#pragma once
#include "render/FrameState.h"

constexpr Colour playerClearColour{0.45f, 0.55f, 0.60f, 1.00f};
