#version 150
// "gol_front": draws the board that gol_back keeps (on "tex", in window
// orientation, one state per square cell; red = alive, green = fading trail).
// Live cells are rounded, lit tiles whose colour drifts across the board and
// over the beats; dead cells glow faintly with their trail; a dim grid
// shows the empty board. A wave of light rolls across the board on every
// beat, and the music's level brightens the living cells.

uniform sampler2D tex;
uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

float qsin(float x)
{
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * t * (1.0 - abs(t));
    return y * (0.775 + 0.225 * abs(y));
}

vec3 palette(float t)
{
    t *= 6.2831853;
    return 0.5 + 0.5 * vec3(qsin(t + 1.5708), qsin(t + 3.6652), qsin(t + 5.7596));
}

void main()
{
    float size = max(4.0, floor(resolution.y / 90.0));
    vec2 grid = floor(resolution / size);
    vec2 cell = floor(gl_FragCoord.xy / size);
    vec2 inCell = gl_FragCoord.xy / size - cell;
    vec4 state = texture(tex, gl_FragCoord.xy / resolution);
    float level = clamp(float(sound) / 12000.0, 0.0, 1.0);
    float since = fract(beat);

    // Rounded tile inside the cell, lit from the top left.
    vec2 d = abs(inCell - 0.5);
    float corner = length(max(d - 0.25, 0.0));
    float tile = 1.0 - smoothstep(0.17, 0.24, corner);
    float bevel = 0.75 + 0.5 * (inCell.y - inCell.x) * 0.5;

    vec2 uv = cell / grid;
    float wave = 1.0 - abs(uv.x + uv.y * 0.3 - since * 1.6 + 0.15) * 4.0;
    wave = max(wave, 0.0);
    vec3 hue = palette(uv.x * 0.35 + uv.y * 0.2 + beat / 32.0);
    vec3 trailHue = palette(uv.y * 0.3 - beat / 48.0 + 0.5);

    vec3 col = mix(vec3(0.015, 0.01, 0.04), vec3(0.04, 0.03, 0.08), uv.y);
    float gridLine = step(0.92, max(inCell.x, inCell.y));
    col += vec3(0.03, 0.03, 0.06) * gridLine;
    col += trailHue * state.g * state.g * 0.45 * tile * (1.0 - state.r);
    col += hue * state.r * tile * bevel * (0.75 + 0.45 * level + 0.6 * wave);
    bool onBoard = cell.x < grid.x && cell.y < grid.y;
    fragColor = vec4(onBoard ? col : vec3(0.0), 1.0);
}
