#version 150
// "gol_post": the finishing pass over gol_front's picture (on "tex", in
// window orientation): a soft glow around bright cells, colour fringes that
// widen towards the edges, the curvature and scanlines of an old monitor,
// a vignette, and a flash at the start of every bar. The music's level
// feeds the glow.

uniform sampler2D tex;
uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

vec3 picture(vec2 uv)
{
    return texture(tex, uv).rgb;
}

void main()
{
    vec2 uv = gl_FragCoord.xy / resolution;
    float level = clamp(float(sound) / 12000.0, 0.0, 1.0);
    float since = fract(beat);
    float barPhase = fract(beat * 0.25);

    // Bulge the picture a little, like a curved screen.
    vec2 c = uv - 0.5;
    float bend = dot(c, c);
    vec2 q = 0.5 + c * (0.97 + 0.08 * bend);

    // Colour fringes, wider at the edges and on the beat.
    vec2 fringe = c * (0.004 + 0.004 * (1.0 - since) * (1.0 - since));
    vec3 col = vec3(picture(q + fringe).r, picture(q).g, picture(q - fringe).b);

    // Glow: a sparse ring of taps around the pixel.
    vec2 px = max(4.0, floor(resolution.y / 90.0)) / resolution;
    vec3 glow = picture(q + vec2(1.5, 0.0) * px) + picture(q - vec2(1.5, 0.0) * px) +
                picture(q + vec2(0.0, 1.5) * px) + picture(q - vec2(0.0, 1.5) * px) +
                picture(q + vec2(2.2, 2.2) * px) + picture(q - vec2(2.2, 2.2) * px) +
                picture(q + vec2(2.2, -2.2) * px) + picture(q - vec2(2.2, -2.2) * px);
    col += glow * (0.07 + 0.08 * level);

    // Scanlines, vignette, and the bar flash.
    float scan = 0.85 + 0.15 * step(0.5, fract(gl_FragCoord.y * 0.5));
    col *= scan * (1.0 - 1.6 * bend);
    float flash = (1.0 - barPhase) * (1.0 - barPhase);
    flash *= flash * flash;
    col += vec3(0.25, 0.3, 0.45) * flash * (0.4 + 0.6 * level);
    bool inside = q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0;
    fragColor = vec4(inside ? col : vec3(0.0), 1.0);
}
