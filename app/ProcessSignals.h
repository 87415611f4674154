// The signals the player answers itself, so that no signal ends it with work
// lost. SDL turns SIGINT and SIGTERM into a quit event; a hang-up (a closed
// terminal, a dropped ssh session) is noted here and the player's loop and
// stop check take it as a quit, so every one of
// them reaches the normal quit: a running export stopped, unsaved work kept in
// a recovery copy, status 0. A write past the file-size limit (SIGXFSZ) and
// a write to a closed pipe (SIGPIPE) fail with an error the writer reports,
// instead of ending the process half way through a Save or the recovery copy.
#pragma once

// Once, at the very start of main.
void answerProcessSignals();

// Whether a hang-up arrived since answerProcessSignals: the player then quits.
bool hangUpReceived();
