// The command line of the program: no arguments plays as always; --export
// renders a range of beats to a video file or a numbered PNG sequence, or
// some of its frames (--frames), and --audio-only writes only its sound.
// Either may name the document to use (otherwise content.dat, or the
// built-in production when there is none).
// Parsing is a pure function so every accepted and refused form can be
// checked without starting anything.
#pragma once
#include <string>
#include "document/RunTiming.h"
#include "document/TempoSection.h"
#include "rules/ShaderToyInputs.h"
#include "rules/FrameParts.h"

enum class OutputKind { VideoFile, PngSequence, SoundFile };

// A numbered file name split around its one "%d" or "%0Nd" pattern; the
// program fills the number in itself, so the name is never used as a format.
struct FileNamePattern {
    std::string prefix;
    std::string suffix;
    int width = 0;  // digits to zero-pad to, 0 for none
};

struct ExportOptions {
    std::string output;
    OutputKind kind = OutputKind::VideoFile;
    FileNamePattern pattern;  // for a PNG sequence
    int width = 1920;
    int height = 1080;
    int fps = 60;
    double from = 0.0;  // first beat, included
    // Last beat, excluded: the document's end beat unless --to gives it
    // (useDocumentEnd); runEndBeat until the document is known.
    double to = runEndBeat;
    bool toGiven = false;
    // The document's tempo, which ties the range's beats to frames: its own
    // once known (useDocumentEnd), the built-in one until then.
    double beatsPerMinute = ::beatsPerMinute;
    // The frames to render of the range's; end -1 for all of them.
    FrameRange frames{0, -1};
    bool audio = true;  // false: a video without sound (--no-audio)
    int parts = 0;      // --parts N: print how N parts split the range, render nothing
    // x264's speed/size trade (--preset): the fastest, so the encoder keeps
    // up with the renderer on the same cores.
    std::string preset = "ultrafast";
    // Where ShaderToy's iDate starts (--date); the music's time is added.
    ExportDate date;
};

enum class CommandKind { Play, Help, Export, Parts, Error };

struct CommandLine {
    CommandKind kind = CommandKind::Play;
    ExportOptions options;
    std::string document;  // the named document file, empty for none
    // Follow changes on disk to the files the document names (--no-watch: no).
    bool watch = true;
    std::string error;  // one line, without the program name, for Error
};

// argv[0] is the program and is skipped. The one argument that is not an
// option (or any argument after "--") names the document. --no-watch, a
// switch of the player, goes with either kind.
CommandLine parseCommandLine(int argc, const char* const* argv);

// What of the document an export's range needs before the document is
// loaded: where it ends and its tempo.
struct DocumentTiming {
    double endBeat = runEndBeat;
    Tempo tempo;
};

// Sets an export's (or --parts') range from the document: its tempo, and
// without --to its end beat; then checks what they decide (the end after
// --from, --frames inside the range), refusing the command (kind Error) when
// they fail. Does nothing for other kinds.
void useDocumentTiming(CommandLine& command, const DocumentTiming& document);

// The end beat and tempo of the document the command exports (the named
// file, else content.dat): Demo::endBeat and Demo::musicTempo of its file;
// runEndBeat and the built-in tempo when there is no such file (the built-in
// production) or when it cannot be read (the export then fails and says why).
DocumentTiming commandDocumentTiming(const CommandLine& command);

// useDocumentTiming with the document the command exports, read only when
// the command exports.
void useDocumentEnd(CommandLine& command);

// The text --help prints, several lines ending with a newline.
std::string exportUsage();

// Help (its text, status 0) or a refused command line (one line on standard
// error, status 2); the other kinds are not answered here.
int answerCommandLine(const CommandLine& command);

// Frames in the options' whole range, before --frames picks some.
int64_t rangeFrames(const ExportOptions& options);

// The frames an export renders: those of --frames, else the whole range's.
FrameRange chosenFrames(const ExportOptions& options);

// The --parts answer: "FIRST:END" of each part on a line of its own.
std::string partsText(const ExportOptions& options);

// The name of frame index in a PNG sequence.
std::string frameFileName(const FileNamePattern& pattern, long long index);
