#version 150
// "gol_back": the state of a game of life, advanced on its own previous
// output. "tex" holds that output in window orientation (texel (x, y) is
// window pixel (x, y)), so the board lives in the picture itself: the
// window is cut into square cells about a ninetieth of its height across,
// and every pixel of a cell carries the cell's state:
//   red   - alive (1) or dead (0);
//   green - a trail that fades over the steps after the cell dies;
//   blue  - the number (1..251) of the step the board was last written at,
//           0 for a board never written (the output starts all zero).
// The board advances one generation per 32nd note, whatever the frame rate,
// and is sown afresh from a fixed pattern when it is empty, when it is stale
// (written long ago, or at a later beat after a seek back) and while the
// event is just beginning (beat 416). On every beat a loud enough moment
// drops a new seed (an R-pentomino) at a place given by the beat number, and
// each bar begins with a burst of soup, so the board never dies out.

uniform sampler2D tex;
uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

const int STAMPS = 251;
const float STEPS_PER_BEAT = 8.0;
const float EVENT_START = 416.0;

float cellSize()
{
    return max(4.0, floor(resolution.y / 90.0));
}

float hash(vec2 p)
{
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

vec4 cellState(ivec2 cell, ivec2 grid, float size)
{
    ivec2 c = (cell + grid) % grid;
    return texelFetch(tex, ivec2((vec2(c) + 0.5) * size), 0);
}

void main()
{
    float size = cellSize();
    ivec2 grid = ivec2(floor(resolution / size));
    ivec2 cell = ivec2(floor(gl_FragCoord.xy / size));
    bool onBoard = cell.x < grid.x && cell.y < grid.y;

    // (GLSL leaves % undefined for negative operands: keep them positive.)
    int step = int(floor(max(beat, 0.0) * STEPS_PER_BEAT));
    int stamp = step % STAMPS + 1;
    vec4 self = cellState(cell, grid, size);
    int previous = int(self.b * 255.0 + 0.5);
    int behind = (stamp - previous + 2 * STAMPS) % STAMPS;
    bool sow = previous == 0 || behind > 16 || beat < EVENT_START + 0.25;
    bool advance = behind > 0;

    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            neighbours += int(cellState(cell + ivec2(dx, dy), grid, size).r > 0.5) * int(dx != 0 || dy != 0);
    bool alive = self.r > 0.5;
    bool next = neighbours == 3 || (alive && neighbours == 2);

    // Fresh matter: a burst of soup at the start of each bar, and a seed on
    // each beat when the music is loud.
    bool onBeat = step % int(STEPS_PER_BEAT) == 0;
    bool onBar = step % int(4.0 * STEPS_PER_BEAT) == 0;
    float beatNumber = floor(beat);
    vec2 spot = floor(vec2(hash(vec2(beatNumber, 1.0)), hash(vec2(beatNumber, 2.0))) * vec2(grid));
    vec2 offset = vec2(cell) - spot;
    bool burst = onBar && dot(offset, offset) < 36.0 && hash(vec2(cell) + beatNumber) < 0.45;
    ivec2 o = ivec2(offset);
    bool pentomino = (o.y == 0 && (o.x == 1 || o.x == 2)) || (o.y == 1 && (o.x == 0 || o.x == 1)) ||
                     (o.y == 2 && o.x == 1);
    bool seed = onBeat && pentomino && sound > 4000;
    next = next || burst || seed;

    bool sown = hash(vec2(cell) * 1.7 + 0.3) < 0.3;
    float trail = next ? 1.0 : max(self.g * 0.88 - 1.5 / 255.0, 0.0);

    vec4 stepped = vec4(next ? 1.0 : 0.0, trail, float(stamp) / 255.0, 1.0);
    vec4 fresh = vec4(sown ? 1.0 : 0.0, sown ? 1.0 : 0.0, float(stamp) / 255.0, 1.0);
    vec4 state = sow ? fresh : (advance ? stepped : self);
    fragColor = onBoard ? state : vec4(0.0);
}
