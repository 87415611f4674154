#version 150
// "stars": a flight through a field of stars in front of a slowly turning
// nebula. Six layers of stars, one star per cell of a grid per layer,
// come towards the viewer; each beat gives the flight a push, the music's
// level makes the stars flare, and the climb towards beat 288 stretches them
// into warp streaks.
//
// Branch-free and light on transcendental functions, which software
// renderers evaluate slowly.

uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

const int LAYERS = 6;

float qsin(float x)
{
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * t * (1.0 - abs(t));
    return y * (0.775 + 0.225 * abs(y));
}

vec2 hash22(vec2 p)
{
    vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
    q += dot(q, q.yzx + 33.33);
    return fract((q.xx + q.yz) * q.zy);
}

vec3 nebula(vec2 uv)
{
    float a = qsin(uv.x * 2.3 + beat * 0.031) * qsin(uv.y * 1.9 - beat * 0.023);
    float b = qsin((uv.x + uv.y) * 3.1 + beat * 0.017 + a * 1.5);
    vec3 col = vec3(0.12, 0.03, 0.2) * (0.6 + 0.4 * a) + vec3(0.02, 0.08, 0.18) * (0.6 + 0.4 * b);
    float r2 = dot(uv, uv);
    col += vec3(0.25, 0.12, 0.35) / (1.0 + r2 * 14.0) * 0.5;
    return col;
}

void main()
{
    vec2 uv = (gl_FragCoord.xy - 0.5 * resolution) / resolution.y;
    float level = clamp(float(sound) / 12000.0, 0.0, 1.0);
    float since = fract(beat);
    float warp = smoothstep(270.0, 287.5, beat);

    // Roll slowly; sway a little with every bar.
    float angle = beat * 0.015 + 0.1 * qsin(beat * 0.3927);
    float ca = qsin(angle + 1.5708), sa = qsin(angle);
    uv = mat2(ca, -sa, sa, ca) * uv;

    // Constant cruise plus an eased push on every beat, faster in the warp.
    float push = floor(beat) + since * since * (3.0 - 2.0 * since);
    float travel = beat * (0.03 + 0.25 * warp) + push * 0.035;

    vec3 col = nebula(uv) * (1.0 - 0.5 * warp);
    vec2 radial = uv / (length(uv) + 1e-3);
    float stretch = 1.0 + 14.0 * warp * warp;
    float flare = 0.7 + 0.8 * level + 0.5 * (1.0 - since) * (1.0 - since);

    for (int i = 0; i < LAYERS; ++i) {
        float fi = float(i);
        float depth = fract(fi / float(LAYERS) + travel);
        float scale = mix(28.0, 1.2, depth);
        vec2 gv = uv * scale + vec2(fi * 17.31, fi * 41.73);
        vec2 id = floor(gv);
        vec2 h = hash22(id);
        vec2 d = fract(gv) - 0.5 - (h - 0.5) * 0.4;
        // Streaks: squeeze the distance along the direction of flight.
        float along = dot(d, radial);
        vec2 across = d - radial * along;
        float r2 = dot(across, across) + along * along / stretch;
        float fade = depth * (1.0 - smoothstep(0.85, 1.0, depth));
        float core = 0.0009 * (0.4 + 1.6 * h.x) * flare;
        // The glow ends inside the star's own cell, so no cell edge shows.
        float window = max(0.0, 1.0 - dot(d, d) * 11.0);
        float star = core / (r2 + 0.0005) * window * window * fade * fade * step(0.35, h.y);
        vec3 tint = mix(vec3(0.6, 0.75, 1.0), vec3(1.0, 0.8, 0.6), h.x);
        col += tint * star;
    }

    // A bright core ahead during the warp.
    col += vec3(0.7, 0.8, 1.0) * warp * 0.12 / (dot(uv, uv) * 30.0 + 0.1);
    fragColor = vec4(col / (1.0 + col * 0.4), 1.0);
}
