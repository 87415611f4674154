// The running program's stop check, which lets a long start-up or frame end
// at the next effect when the user quits.
#pragma once

// True once quitRequested is set. Between frames nothing reads the window's
// events, so this also looks at them (at most every few milliseconds): a
// closed window or a SIGINT/SIGTERM, which SDL turns into a quit event, sets
// quitRequested here. The events stay queued for the frame loop.
bool stopRequested();
