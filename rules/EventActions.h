// Creating timeline events, checking a range typed for one, and finding them
// by identity, kept free of the GUI so the rules can be checked without a
// context.
//
// A new event is "untitled event", plays no effect and is 16 beats long. It
// starts on the whole beat at or before the current beat (never before 0)
// and, where that would run past the end of the timeline's scale, is shifted
// left to end there, keeping its length, as a dragged event would be.
#pragma once
#include <string>
#include "document/RunTiming.h"

struct Demo;
struct Event;

extern const char* const newEventName;
extern const float newEventLength;

// The start and end of an event made at beat.
// A start off the whole beats is kept where wholeBeat is false (a snapped or
// free placement).
void newEventRange(float beat, float range[2], bool wholeBeat = true);

// Appends a new event made at beat to demo's events and returns it.
Event* addNewEvent(Demo& demo, float beat, bool wholeBeat = true);

// Why an event cannot be given this start and end (empty when it can): both
// must be numbers on the timeline's scale, from 0 to timelineLastBeat, and
// the end must come after the start.
std::string eventRangeProblem(float start, float end);

// Whether event is one of demo's events (compared by identity).
bool containsEvent(const Demo& demo, const Event* event);

