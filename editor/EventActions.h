// Creating and removing timeline events, kept free of the GUI so the
// placement rule and removal by identity can be checked without a context.
//
// A new event is "untitled event", plays no effect and is 16 beats long. It
// starts on the whole beat at or before the current beat (never before 0)
// and, where that would run past the end of the timeline's scale, is shifted
// left to end there, keeping its length, as a dragged event would be.
#pragma once
#include "document/RunTiming.h"

struct Demo;
struct Event;

extern const char* const newEventName;
extern const float newEventLength;

// The start and end of an event made at beat.
void newEventRange(float beat, float range[2]);

// Appends a new event made at beat to demo's events and returns it.
Event* addNewEvent(Demo& demo, float beat);

// Whether event is one of demo's events (compared by identity).
bool containsEvent(const Demo& demo, const Event* event);

// Erases event from demo's events by identity and destroys it at once:
// nothing else in a document refers to an event. An event that is not in the
// document (a stale pointer kept across a Load) is left alone: false.
bool deleteEvent(Demo& demo, Event* event);
