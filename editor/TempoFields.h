// The main window's tempo, beside the end beat: "Tempo" in beats per minute
// and "Beat 0 at", the music's time of beat 0 in seconds, each typed or
// dragged, and "Tap", which sets the tempo from presses on the beat.
//
// Beats stay the document's unit (events, keys, the end beat), so a new
// tempo moves them with the music. Each change is one undo step that marks
// the document changed: a drag folds into one, and so does a run of taps
// (taps with no longer pause between them than tapGapSeconds). The player's
// clock follows the document's tempo every frame, keeping the music where it
// is (Playback::followTempo).
#pragma once
#include <vector>
#include "document/TempoSection.h"

class Editor;
struct Demo;

// A pause longer than this between two taps starts a new run.
constexpr double tapGapSeconds = 2.0;

// What the tempo row keeps of one document between frames.
struct TempoFieldsState {
    // The fields' numbers while they are being edited.
    float tempoField = 0.0f;
    float beatZeroField = 0.0f;
    // The times of the current run of taps, oldest first.
    std::vector<double> taps;
    // The undo step of the current run of taps, while it is the newest edit:
    // the history's revision right after it was recorded.
    bool tapStepOpen = false;
    unsigned long tapRevision = 0;
};

// Makes tempo the document's as one undo step; false (and nothing recorded)
// when it is not a valid tempo or is the one the document counts at already.
bool setDocumentTempo(Editor& editor, Demo& demo, const Tempo& tempo);

// A tap on the beat at seconds (any clock that does not jump): from the
// second tap of a run on, the tempo is the run's (rules/BeatView's tapTempo);
// the whole run is one undo step.
void tapTempoAt(Editor& editor, Demo& demo, double seconds);

// The row's widgets, on the current line of the main window when they fit.
void drawTempoFields(Editor& editor, Demo& demo);
