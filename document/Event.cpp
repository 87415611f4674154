// Event: a timeline entry built from values.
#include "document/Event.h"
#include <utility>

Event::Event(std::string eventName, Effect* eventEffect, float startBeat, float endBeat)
    : effect(eventEffect), start(startBeat), end(endBeat), name(std::move(eventName)) {}
