// The places where effects are drawn.
#pragma once

struct Demo;

// The effect of the event at currentBeat, drawn straight into the back buffer.
void renderCurrentEvent();
// Renders every effect of the document once, without capturing it.
void preparePass(Demo* demo);
