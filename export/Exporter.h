// `tarvik --export`: renders every frame of a range of beats off screen at
// its exact beat and sound level, and writes the frames with the music.
#pragma once
#include <cstdint>
#include <string>
#include "app/ClearColour.h"
#include "rules/BeatClock.h"
#include "rules/ExportOptions.h"
#include "rules/FrameParts.h"

class DocumentGl;
struct FrameState;
struct Demo;
struct FrameClock;
struct MusicPcm;
struct OffscreenTarget;
class FrameSink;
class Progress;
class StopCheck;

// Help (status 0), a refused command line (one line, status 2) or an export.
// Not for CommandKind::Play, which is the player's own start-up.
int runCommandLine(const CommandLine& command);

// Runs a whole export of the named document (empty: content.dat, or the
// built-in production when there is none); returns the process exit status:
// 0 when the output is complete under its final name, 1 after one line on
// standard error saying why it is not (and nothing written under the final
// name). Ctrl+C, SIGTERM and SIGHUP stop it that way. SIGHUP is held back
// while it runs (export/ExportStop.h).
int runExport(const ExportOptions& options, const std::string& document = "");

// What an export draws, all given by its caller: the document with its GL
// side, the beat clock's tempo and offset, and the colour every frame is
// cleared to before its effect draws.
struct ExportScene {
    Demo& demo;
    DocumentGl& gl;
    // The document's tempo, counted as the player's clock counts it.
    BeatRate rate;
    Colour clearColour;
    // Where ShaderToy's iDate starts; the music's time is added per frame.
    ExportDate date;
};

// Warms the scene's programs as the player does at start-up (tiny draws at
// beat 0, in silence, over black), so every output starts zero-filled and a
// feedback effect's first exported frame is its first step, as played. The
// result is the export's frame state: the target at its size, the scene's
// clear colour, no mouse, iFrame not counted yet, and the caller's stop
// check, which ends the warm-up and every frame at the next effect.
FrameState prepareExport(const ExportScene& scene, const OffscreenTarget& target,
                         StopCheck& stop);

// One frame of the scene's document into frame's target, drawn by the
// player's frame function: the scene's clear colour, then the effect of the
// event at beat, with the effects' outputs and "resolution" at the target's
// size. False when frame's stop check asked for a stop (Ctrl+C) before or
// during the frame.
bool drawExportFrame(const ExportScene& scene, FrameState& frame, float beat, int soundLevel);

// An export's frames: what they are drawn from and where they go.
struct ExportRun {
    const ExportScene& scene;
    // The export's frame state (prepareExport).
    FrameState& frame;
    const OffscreenTarget& target;
    const FrameClock& clock;
    // Indices of the clock to draw and hand on.
    FrameRange range;
    // The decoded music the frames' sound levels come from; none: silence.
    const MusicPcm* music;
    FrameSink& sink;
    // Told of each frame handed on; may be null.
    Progress* progress;
};

// Draws the frames of the run's range, reads each back and hands it to the
// sink on the encoding thread, then finishes the sink; the frames before the
// range leave what they leave in a whole export. False when the sink failed
// (its error says why) or a stop was requested (error says so).
bool exportFrames(const ExportRun& run, std::string& error);
