// The timeline panel of the main window: every event of the current document
// as one row of the timeline widget on the shared beat view, with the ruler,
// the snap grid and the loop range.
#pragma once

class Editor;
class Session;

// currentBeat is changed when the ruler seeks; the caller seeks the playback.
void drawTimelinePanel(Session& session, Editor& editor, float& currentBeat);
