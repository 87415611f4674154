#version 150
// Shows the image texture on "tex" over the whole window, upright and in its
// own colours: image textures arrive top row first with their colour in the
// a, b and g components, so the picture is sampled at (x, 1 - y) and read as
// (a, b, g). On each beat the card glows by a few percent, a little more
// when the music is loud; at a silent whole beat it is exactly the image.

uniform sampler2D tex;
uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

void main()
{
    vec2 uv = gl_FragCoord.xy / resolution;
    vec4 texel = texture(tex, vec2(uv.x, 1.0 - uv.y));
    vec3 colour = vec3(texel.a, texel.b, texel.g);

    float level = clamp(float(sound) / 16000.0, 0.0, 1.0);
    float sincePulse = fract(max(beat, 0.0));
    float glow = 0.035 * (1.0 - exp(-6.0 * sincePulse)) * (1.0 - 0.6 * level);
    colour *= 1.0 - glow;

    fragColor = vec4(colour, 1.0);
}
