// The timeline panel: binds the timeline widget to the events of the current
// document.
#include "editor/TimelinePanel.h"

void drawTimelinePanel() {}
