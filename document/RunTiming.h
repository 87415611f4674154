// The fixed timing every production shares: the music's tempo, the beat past
// which the run ends, and the last beat of the timeline's scale. The player's
// clock, the export's defaults, the editor's scales and the built-in
// production all read them from here.
#pragma once

// The tempo of every track: beats are counted at this rate from the music.
constexpr float beatsPerMinute = 130.0f;
// The run ends once the beat passes this; an export stops here by default.
constexpr float runEndBeat = 301.0f;
// The end of the timeline's scale, where the built-in production's last
// event ends; events are kept inside it.
constexpr float timelineLastBeat = 528.0f;
