#version 150
// "fancy", the showpiece: a flight down a neon tunnel. The tunnel is the
// screen in polar coordinates (depth 1/r, angle around), tiled with glowing
// seams and panels that light up in new places on every beat, with rings
// of light rushing past and a pulsing core at the far end. Its character
// changes with the music's phrases: a round tunnel (beats 288-320), a square
// one with warmer light (320-352), a mirrored kaleidoscope (352-384), a dim
// glide through the breakdown (384-400) and an accelerating climb that
// burns out to white at beat 416. The music's level feeds the glow.
//
// Branch-free, one atan per pixel and polynomial waves: affordable on a
// software renderer.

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

vec3 palette(float t, vec3 phase)
{
    t *= 6.2831853;
    return 0.5 + 0.5 * vec3(qsin(t + phase.x), qsin(t + phase.y), qsin(t + phase.z));
}

float hash(vec2 p)
{
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

void main()
{
    vec2 uv = (gl_FragCoord.xy - 0.5 * resolution) / resolution.y;
    float level = clamp(float(sound) / 12000.0, 0.0, 1.0);
    float since = fract(beat);
    float kick = (1.0 - since) * (1.0 - since);
    kick *= kick;

    // Phrase weights, each easing in over a couple of beats.
    float squareShape = smoothstep(318.0, 322.0, beat) * (1.0 - smoothstep(350.0, 354.0, beat));
    float kaleidoscope = smoothstep(350.0, 354.0, beat) * (1.0 - smoothstep(382.0, 386.0, beat));
    float calm = smoothstep(382.0, 386.0, beat) * (1.0 - smoothstep(398.0, 402.0, beat));
    float climb = smoothstep(398.0, 416.0, beat);

    // The tunnel's far end wanders, and the view rolls.
    uv -= 0.12 * vec2(qsin(beat * 0.13), qsin(beat * 0.17 + 1.0)) * (1.0 - climb);
    float roll = beat * 0.04 + 0.35 * qsin(beat * 0.098);
    float cr = qsin(roll + 1.5708), sr = qsin(roll);
    uv = mat2(cr, -sr, sr, cr) * uv;

    float circle = length(uv);
    float square = max(abs(uv.x), abs(uv.y)) * 1.15;
    float r = mix(circle, square, squareShape) + 1e-4;
    float angle = atan(uv.y, uv.x) * 0.15915494 + 0.5;  // 0..1 around
    // Kaleidoscope: fold the angle into mirrored sixths.
    float folded = abs(fract(angle * 6.0) - 0.5) / 6.0;
    angle = mix(angle, folded * 2.0, kaleidoscope);

    // Travel: steady cruise, a shove on each beat, much faster in the climb.
    float speed = mix(1.0, 0.45, calm) + 3.0 * climb * climb;
    float push = floor(beat) + since * since * (3.0 - 2.0 * since);
    float depth = 0.5 / r;
    float u = depth + beat * 0.6 * speed + push * 0.25;
    float twist = depth * 0.15 + beat * 0.02;
    float v = (angle + twist) * 16.0;

    // Seams between the panels, kept a constant width on screen.
    vec2 cell = vec2(u * 3.0, v);
    vec2 g = abs(fract(cell) - 0.5);
    // (Widths from the mapping's own derivatives: fwidth would jump where
    // the angle wraps around and draw a false seam there.)
    float pixel = 1.0 / resolution.y;
    vec2 width = vec2(1.5 / (r * r), 2.6 / r) * pixel * 1.5 + 0.02;
    float seams = max(smoothstep(0.5 - width.x, 0.5, g.x), smoothstep(0.5 - width.y, 0.5, g.y));

    // Panels that light up in new places on every beat.
    vec2 id = floor(cell);
    float pick = hash(id + floor(beat) * vec2(7.0, 3.0));
    float panel = step(0.86 - 0.1 * level, pick) * (0.35 + 0.65 * kick);

    // Rings of light rushing towards the viewer, one per beat.
    float ringPos = fract(u * 0.5 - beat * 0.5 * speed);
    float ring = smoothstep(0.97, 1.0, ringPos) * 1.5;

    vec3 phase = mix(vec3(0.0, 2.1, 4.2), vec3(4.4, 5.2, 0.3), squareShape);
    phase = mix(phase, vec3(1.2, 3.3, 5.3), kaleidoscope);
    vec3 seamColour = palette(u * 0.05 + angle * 2.0 + beat / 32.0, phase) * 1.4;
    vec3 panelColour = palette(pick + beat / 16.0, phase + 1.0);

    vec3 col = vec3(0.02, 0.01, 0.05);
    col += seamColour * seams * (0.5 + 0.5 * level + 0.4 * kick);
    col += panelColour * panel * 0.8;
    col += seamColour * ring * (0.6 + level);

    // Depth: the far end darkens, a core of light burns at its centre.
    float nearness = clamp(r * 2.2, 0.0, 1.0);
    col *= nearness * nearness * (1.0 - 0.6 * calm);
    vec3 coreColour = palette(beat / 64.0 + 0.3, phase) + 0.4;
    col += coreColour * (0.004 + 0.008 * level + 0.012 * kick) / (r * r + 0.01);

    // Orbiting halos around the core.
    for (int i = 0; i < 3; ++i) {
        float radius = 0.18 + 0.12 * float(i) + 0.03 * qsin(beat * 1.5708 + float(i) * 2.0);
        float d = (circle - radius) * 60.0;
        col += palette(float(i) * 0.3 + beat / 24.0, phase) * (0.25 + 0.5 * kick) / (1.0 + d * d);
    }

    // The climb burns out to white at its end.
    float burn = smoothstep(411.0, 416.0, beat);
    col += vec3(burn * burn) * 2.5;
    col *= 1.0 + 0.2 * kick;
    fragColor = vec4(col / (1.0 + col * 0.25), 1.0);
}
