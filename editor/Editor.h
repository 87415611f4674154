// The editor laid over playback, drawn once per frame while it is shown.
#pragma once

void drawEditor();
