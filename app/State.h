// The one process-wide flag of the player: a quit was asked for. It stays
// global because the SDL event watch writes it, possibly from another thread,
// and the renderer's stop check reads it between effects; everything else the
// frame loop needs is an object passed to whoever uses it.
#pragma once
#include <atomic>

extern std::atomic<bool> quitRequested;
