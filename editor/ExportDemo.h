// The File menu's "Export Demo": the current document, as it is now, saved
// to a temporary document and exported by the program's own `--export` run
// as a child process, into a video beside the document's file. The editor
// stays live meanwhile; the file row shows the child's progress and then its
// result. One export runs at a time.
#pragma once
#include <string>
#include <vector>
#include "rules/ExportChild.h"

struct Demo;
class Editor;
class Session;

// The export under way, part of the editor: the child and its video.
struct RunningExport {
    ExportChild child;
    std::string output;
};

// The video an export of the document file documentName goes to: beside it,
// named after it with .mp4 in place of its extension ("intro.demo" gives
// "intro.mp4"), never the document's own name.
std::string exportOutputName(const std::string& documentName);

// Where the export ends: the document's end beat when it sets one, as the
// player's run does; otherwise the end of the document's last event, as
// nothing plays after it, but never past the run's end at beat 301, and the
// whole run when no event ends after beat 0.
double exportEndBeat(const Demo& demo);

// The child's arguments, argv[0] first: the range from beat 0 to toBeat, the
// output, then the document after "--", so no name is ever read as an option.
std::vector<std::string> exportArguments(const std::string& output, const std::string& document,
                                         double toBeat);

// Starts exporting the session's document; refused, with a line on the file
// row and standard output, while another export runs.
void exportDemo(Editor& editor, const Session& session);
// Once a frame, editor shown or not: reads the child's progress and, when it
// has ended, shows the result.
void pollExportDemo(Editor& editor);
// The progress bar and line on the file row while an export runs.
void drawExportProgress(const RunningExport& current);
// At quit: stops a running export (its partial output is removed by the
// export itself) and waits for it.
void stopExportDemo(Editor& editor);
