#version 150
// "scroller": a sine-wave text scroller over copper bars, mirrored in a
// rippling floor. The shader draws its letters itself from a 5 x 7 bitmap
// font kept below, one lit dot per font pixel; it takes no texture. The
// message crosses the screen once between beats 160 and 224 (and repeats
// outside them), the wave and the bars swing with the beat, and the music's
// level swells the wave and lights the bars.
//
// Branch-free on purpose: software renderers run both sides of a branch.

uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

// Glyph bitmaps, 5 x 7: x = rows 0-3 (top first), y = rows 4-6; bit = row * 5 + column.
// Characters in order: " !,.013ABCDEHIKLMNOPRSTUVWXY"
const int GLYPH_COUNT = 28;
const ivec2 glyphs[GLYPH_COUNT] = ivec2[GLYPH_COUNT](
    ivec2(0, 0), ivec2(135300, 4100), ivec2(0, 2182), ivec2(0, 6336), ivec2(714286, 14899), ivec2(135364, 14468),
    ivec2(266527, 14896), ivec2(1033774, 17969), ivec2(509487, 15921), ivec2(34350, 14881), ivec2(575023, 15921), ivec2(492607, 31777),
    ivec2(1033777, 17969), ivec2(135310, 14468), ivec2(103729, 17701), ivec2(33825, 31777), ivec2(710513, 17969), ivec2(708145, 17977),
    ivec2(575022, 14897), ivec2(509487, 1057), ivec2(509487, 17701), ivec2(459838, 15888), ivec2(135327, 4228), ivec2(575025, 14897),
    ivec2(575025, 4433), ivec2(706097, 10933), ivec2(141873, 17962), ivec2(141873, 4228)
);
// The message: "HALCYON LATTICE ... THE TARVIK TEAM SENDS YOU SHADERS AT 130 BPM ... EVERY LETTER HERE IS DRAWN BY ITS OWN SHADER ... HOLD ON, THE STARS ARE NEXT!"
const int TEXT_LENGTH = 146;
const int message[TEXT_LENGTH] = int[TEXT_LENGTH](
    12, 7, 15, 9, 27, 18, 17, 0, 15, 7, 22, 22, 13, 9, 11, 0, 3, 3, 3, 0, 22, 12, 11, 0,
    22, 7, 20, 24, 13, 14, 0, 22, 11, 7, 16, 0, 21, 11, 17, 10, 21, 0, 27, 18, 23, 0, 21, 12,
    7, 10, 11, 20, 21, 0, 7, 22, 0, 5, 6, 4, 0, 8, 19, 16, 0, 3, 3, 3, 0, 11, 24, 11,
    20, 27, 0, 15, 11, 22, 22, 11, 20, 0, 12, 11, 20, 11, 0, 13, 21, 0, 10, 20, 7, 25, 17, 0,
    8, 27, 0, 13, 22, 21, 0, 18, 25, 17, 0, 21, 12, 7, 10, 11, 20, 0, 3, 3, 3, 0, 12, 18,
    15, 10, 0, 18, 17, 2, 0, 22, 12, 11, 0, 21, 22, 7, 20, 21, 0, 7, 20, 11, 0, 17, 11, 26,
    22, 1
);

const float START_BEAT = 160.0;
const float COLUMNS_PER_BEAT = 14.5;  // 6 columns per character

float qsin(float x)
{
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * t * (1.0 - abs(t));
    return y * (0.775 + 0.225 * abs(y));
}

vec3 palette(float t)
{
    t *= 6.2831853;
    return 0.5 + 0.5 * vec3(qsin(t + 1.5708), qsin(t + 3.6443), qsin(t + 5.7178));
}

// Size of one font pixel on screen.
float dotSize()
{
    return floor(max(3.0, resolution.y / 40.0));
}

// Vertical offset of the text at screen x, in pixels.
float wave(float x, float level)
{
    float u = x / resolution.y;
    return resolution.y * (0.07 + 0.05 * level) * qsin(u * 3.2 + beat * 1.5708) + resolution.y * 0.015 * qsin(u * 7.9 - beat * 0.9);
}

// Font lookup for screen pixel p with the text centred on height baseY.
// Returns the dot's coverage in x and the row (0 top .. 6 bottom) in y.
vec2 letters(vec2 p, float baseY, float level)
{
    float size = dotSize();
    float visibleColumns = resolution.x / size;
    float scroll = (beat - START_BEAT) * COLUMNS_PER_BEAT - visibleColumns;
    float period = float(TEXT_LENGTH) * 6.0 + visibleColumns;
    float column = mod(p.x / size + scroll, period);
    float rowF = (baseY + wave(p.x, level) + 3.5 * size - p.y) / size;
    int charIndex = int(floor(column / 6.0));
    int x = int(floor(column)) - charIndex * 6;
    int row = int(floor(rowF));
    bool inside = charIndex < TEXT_LENGTH && x < 5 && row >= 0 && row < 7;
    ivec2 glyph = glyphs[message[clamp(charIndex, 0, TEXT_LENGTH - 1)]];
    int bitIndex = clamp(row, 0, 6) * 5 + min(x, 4);
    int bits = bitIndex < 20 ? glyph.x : glyph.y;
    int lit = (bits >> (bitIndex < 20 ? bitIndex : bitIndex - 20)) & 1;
    // Round dots inside each font pixel.
    vec2 cell = vec2(fract(column), fract(rowF)) - 0.5;
    float dot = 1.0 - smoothstep(0.32, 0.5, length(cell));
    return vec2(inside && lit == 1 ? dot : 0.0, rowF);
}

vec3 letterColour(float row, float x)
{
    vec3 top = vec3(1.0, 0.95, 0.6);
    vec3 bottom = palette(x / resolution.y * 0.25 + beat / 32.0) * 1.2;
    return mix(top, bottom, clamp(row / 6.5, 0.0, 1.0));
}

// Six bars of fixed colours that swing across the upper screen.
const vec3 barColours[6] = vec3[6](vec3(1.0, 0.25, 0.2), vec3(1.0, 0.7, 0.1), vec3(0.3, 1.0, 0.3),
                                   vec3(0.1, 0.8, 1.0), vec3(0.35, 0.3, 1.0), vec3(1.0, 0.2, 0.85));

vec3 copperBars(float y, float level, float pulse)
{
    vec3 col = mix(vec3(0.0, 0.0, 0.03), vec3(0.06, 0.02, 0.12), y);
    float brightness = 0.5 + 0.3 * level + 0.4 * pulse;
    for (int i = 0; i < 6; ++i) {
        float centre = 0.66 + 0.26 * qsin(beat * 0.55 + float(i) * 1.05);
        float d = abs(y - centre) / 0.04;
        float bar = max(0.0, 1.0 - d * d);
        col = mix(col, barColours[i] * (0.4 + 0.6 * bar) * brightness, bar);
    }
    return col;
}

void main()
{
    vec2 p = gl_FragCoord.xy;
    float level = clamp(float(sound) / 12000.0, 0.0, 1.0);
    float since = fract(beat);
    float pulse = (1.0 - since) * (1.0 - since);
    float size = dotSize();
    float horizon = resolution.y * 0.32;
    float baseY = resolution.y * 0.58;

    // Below the horizon the scene is seen mirrored in rippling water, so
    // each pixel looks the scene up at its own point or at its mirror image.
    bool above = p.y > horizon;
    float depth = clamp((horizon - p.y) / horizon, 0.0, 1.0);
    float ripple = qsin(p.y / size * 1.1 + beat * 6.0) * size * 0.4 * (0.4 + depth);
    vec2 q = above ? p : vec2(p.x + ripple, 2.0 * horizon - p.y);

    vec3 col = copperBars(q.y / resolution.y, level, pulse);
    vec2 shadow = letters(q + vec2(-0.6, 0.6) * size, baseY, level);
    col *= 1.0 - 0.7 * shadow.x;
    vec2 text = letters(q, baseY, level);
    vec3 ink = letterColour(text.y, q.x) * (1.0 + 0.5 * pulse * level);
    col = mix(col, ink, text.x);

    vec3 water = col * vec3(0.35, 0.5, 0.7) * (1.0 - 0.6 * depth);
    col = above ? col : water;
    // A bright line where the water meets the bars.
    float edge = abs(p.y - horizon) / size * 2.0;
    col += palette(beat / 16.0) * (0.3 + 0.7 * pulse) / (1.0 + edge * edge);
    fragColor = vec4(col, 1.0);
}
