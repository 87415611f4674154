// `tarvik --export`: renders every frame of a range of beats off screen at
// its exact beat and sound level, and writes the frames with the music.
#pragma once
#include "export/ExportOptions.h"

// Help (status 0), a refused command line (one line, status 2) or an export.
// Not for CommandKind::Play, which is the player's own start-up.
int runCommandLine(const CommandLine& command);

// Runs a whole export; returns the process exit status: 0 when the output is
// complete under its final name, 1 after one line on standard error saying
// why it is not (and nothing written under the final name).
int runExport(const ExportOptions& options);
