// Starting the exporter. `tarvik --export ...` runs tarvik-export, the
// program built beside this one, in its place: the same process, the same
// arguments. Its codec libraries are loaded only there; loading them took
// the player longer than the rest of its start-up to the first frame.
#pragma once

// Returns only when tarvik-export cannot be started: one line on standard
// error, and the status to exit with (1).
int runExporterProgram(char** argv);
