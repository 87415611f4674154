// One entry of the timeline: an effect played from start (inclusive) to end
// (exclusive), in beats.
#pragma once
#include <cstdint>
#include <string>

struct Effect;

struct Event {
    Effect* effect;
    float start;
    float end;
    std::string name;

    Event(std::string name, Effect* effect, float start, float end);
};
