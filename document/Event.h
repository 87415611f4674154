// One entry of the timeline: an effect played from start (inclusive) to end
// (exclusive), in beats.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct Effect;
class DocumentKeys;

// Not an IWritable: its record names its effect by key, so it is written only
// with the keys of the document it belongs to.
struct Event {
    Effect* effect;
    float start;
    float end;
    std::string name;

    Event(std::string name, Effect* effect, float start, float end);

    // Appends the event record; an effect not numbered by keys is written as 0.
    void write(FILE* file, const DocumentKeys& keys) const;
};
