// The timeline panel of the main window: every event of the current document
// as one row of the timeline widget, dragged in whole beats.
#pragma once

class Session;

void drawTimelinePanel(Session& session, float currentBeat);
