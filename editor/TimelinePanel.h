// The timeline panel of the main window: every event of the current document
// as one row of the timeline widget, dragged in whole beats.
#pragma once

class Editor;
class Session;

void drawTimelinePanel(Session& session, Editor& editor, float currentBeat);
