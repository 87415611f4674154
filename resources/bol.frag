#version 150
// "bol": a glossy chequered ball hopping over a mirror-tiled floor under a
// dusk sky, traced analytically (one ellipsoid, one plane, no marching).
// The ball lands on every beat and squashes as it does, a ring of light runs
// out over the tiles from each landing, and the music's level brightens the
// ball's rim and the rings. The camera circles slowly; the breakdown before
// beat 160 lifts the ball off the floor.
//
// Software renderers pay dearly for sin, exp and pow, so motion uses a
// parabolic sine and decays use polynomials.

uniform float beat;
uniform int sound;
uniform vec2 resolution;

out vec4 fragColor;

const vec3 SUN = vec3(-0.48, 0.42, 0.77);

// sin(x) to within a thousandth, from a refined parabola.
float qsin(float x)
{
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    float y = 4.0 * t * (1.0 - abs(t));
    return y * (0.775 + 0.225 * abs(y));
}

float qcos(float x)
{
    return qsin(x + 1.5707963);
}

vec3 palette(float t)
{
    return 0.5 + 0.5 * vec3(qcos(6.2831853 * t), qcos(6.2831853 * (t + 0.33)), qcos(6.2831853 * (t + 0.67)));
}

struct Scene {
    float level;      // music level, 0..1
    float since;      // beats since the last landing
    float breakdown;  // 0 outside beats 144..160, 1 inside
    vec3 centre;      // of the ball
    vec3 radii;       // of the squashed ball
    vec3 tint;        // colour of the ball's chequer
    vec3 glow;        // colour of rings and rim
    vec3 horizon;     // colour of the haze
};

Scene makeScene()
{
    Scene s;
    s.level = clamp(float(sound) / 12000.0, 0.0, 1.0);
    s.since = fract(beat);
    s.breakdown = smoothstep(143.0, 146.0, beat) * (1.0 - smoothstep(158.5, 160.0, beat));
    float t = s.since;
    float hop = 4.0 * t * (1.0 - t);
    float rebound = (1.0 - t) * (1.0 - t);
    rebound *= rebound;
    rebound *= rebound;
    float squash = 0.22 * rebound * (1.0 - s.breakdown);
    s.radii = 0.8 * vec3(1.0 + squash * 0.5, 1.0 - squash, 1.0 + squash * 0.5);
    float lift = s.breakdown * (1.4 + 0.3 * qsin(beat * 0.8));
    float height = s.radii.y + mix(1.4 * hop, 0.0, s.breakdown) + lift;
    s.centre = vec3(1.7 * qsin(beat * 0.11), height, 1.3 * qcos(beat * 0.083));
    s.tint = palette(beat / 64.0 + 0.02);
    s.glow = palette(beat / 32.0 + 0.4);
    s.horizon = mix(vec3(1.0, 0.45, 0.3), vec3(0.75, 0.3, 0.7), 0.5 + 0.5 * qsin(beat * 0.04));
    s.horizon *= 1.0 - 0.5 * s.breakdown;
    return s;
}

// Distance along the ray to the ball, or -1.
float hitBall(vec3 ro, vec3 rd, Scene s)
{
    vec3 o = (ro - s.centre) / s.radii;
    vec3 d = rd / s.radii;
    float a = dot(d, d);
    float h = dot(o, d);
    float c = dot(o, o) - 1.0;
    float disc = h * h - a * c;
    float t = (-h - sqrt(max(disc, 0.0))) / a;
    return disc >= 0.0 && t > 0.0 ? t : -1.0;
}

vec3 sky(vec3 rd, Scene s)
{
    vec3 col = mix(s.horizon, vec3(0.04, 0.05, 0.18) * (1.0 - 0.5 * s.breakdown), sqrt(max(rd.y, 0.0)));
    float sun = max(dot(rd, SUN), 0.0);
    float s4 = sun * sun;
    s4 *= s4;
    float s16 = s4 * s4;
    s16 *= s16;
    col += vec3(1.0, 0.75, 0.5) * (smoothstep(0.996, 0.999, sun) * 3.0 + s16 * 0.3);
    return col;
}

vec3 shadeBall(vec3 p, vec3 rd, Scene s)
{
    vec3 local = (p - s.centre) / s.radii;
    vec3 n = normalize(local / s.radii);
    // A chequer of eight wedges and four bands, spinning about a tilted axis.
    float cs = qcos(beat * 0.9), sn = qsin(beat * 0.9);
    local.xz = mat2(cs, -sn, sn, cs) * local.xz;
    local.xy = mat2(0.92, -0.39, 0.39, 0.92) * local.xy;
    float wedge = step(0.0, local.x) + 2.0 * step(0.0, local.z) + step(abs(local.z), abs(local.x));
    float band = floor(local.y * 2.0);
    float chequer = mod(wedge + band, 2.0);
    vec3 base = mix(vec3(0.95), s.tint, chequer);

    float diffuse = max(dot(n, SUN), 0.0);
    vec3 r = reflect(rd, n);
    float sr = max(dot(r, SUN), 0.0);
    float spec = sr * sr;
    spec *= spec;
    spec *= spec;
    spec *= spec;
    float facing = 1.0 - max(dot(-rd, n), 0.0);
    float rim = facing * facing * facing;
    vec3 env = mix(vec3(0.12, 0.1, 0.16), sky(r, s), step(0.0, r.y));
    vec3 col = base * (0.18 + 0.85 * diffuse) + 0.25 * env + vec3(1.2) * spec;
    col += rim * s.glow * (0.3 + 1.2 * s.level);
    return col;
}

vec3 shadeFloor(vec3 p, vec3 rd, float dist, Scene s)
{
    vec2 cell = p.xz * 0.8;
    vec2 tile = floor(cell);
    float chequer = mod(tile.x + tile.y, 2.0);
    vec3 col = mix(vec3(0.03, 0.03, 0.07), vec3(0.3, 0.27, 0.38), chequer);
    vec2 f = abs(fract(cell) - 0.5);
    col += smoothstep(0.46, 0.5, max(f.x, f.y)) * s.tint * 0.25;

    // A ring of light spreading from the last landing.
    float d = length(p.xz - s.centre.xz);
    float off = abs(d - s.since * 7.0) * 6.0;
    float ring = (1.0 - s.since) * (1.0 - s.breakdown) / (1.0 + off * off);
    col += ring * s.glow * (0.4 + 1.2 * s.level);

    // Soft shadow of the ball along the sun.
    vec3 toBall = s.centre - p;
    float along = dot(toBall, SUN);
    float miss = length(toBall - SUN * along);
    float shadow = mix(1.0, smoothstep(s.radii.x * 0.4, s.radii.x * 1.5, miss), step(0.0, along));
    col *= 0.35 + 0.65 * shadow;

    // The ball mirrored in the polished tiles, lit from the sun's side.
    vec3 rr = vec3(rd.x, -rd.y, rd.z);
    float tm = hitBall(p, rr, s);
    vec3 nm = normalize((p + rr * max(tm, 0.0) - s.centre) / (s.radii * s.radii));
    vec3 mirrored = s.tint * (0.15 + 0.6 * max(dot(nm, SUN), 0.0));
    col += mix(s.horizon * 0.1, mirrored, step(0.0, tm));

    // Haze towards the horizon.
    float haze = dist * 0.045;
    return mix(s.horizon, col, 1.0 / (1.0 + haze * haze));
}

void main()
{
    Scene s = makeScene();
    vec2 uv = (gl_FragCoord.xy - 0.5 * resolution) / resolution.y;

    float orbit = beat * 0.035 + 0.6;
    vec3 ro = vec3(6.5 * qsin(orbit), 2.3 + 0.6 * qsin(beat * 0.05), -6.5 * qcos(orbit));
    vec3 target = vec3(0.0, 1.1 + s.breakdown, 0.0);
    vec3 fwd = normalize(target - ro);
    vec3 right = normalize(vec3(fwd.z, 0.0, -fwd.x));
    vec3 up = cross(fwd, right);
    vec3 rd = normalize(uv.x * right + uv.y * up + 1.5 * fwd);

    float tBall = hitBall(ro, rd, s);
    float tFloor = rd.y < 0.0 ? -ro.y / rd.y : -1.0;

    // Every surface is shaded and the visible one selected: branching per
    // pixel costs more than the shading on a software renderer.
    vec3 col = sky(rd, s);
    col = tFloor > 0.0 ? shadeFloor(ro + rd * max(tFloor, 0.0), rd, tFloor, s) : col;
    col = tBall > 0.0 && (tFloor < 0.0 || tBall < tFloor) ? shadeBall(ro + rd * tBall, rd, s) : col;

    // A short flash on each landing, stronger when the music is loud.
    float flash = (1.0 - s.since) * (1.0 - s.since);
    flash *= flash;
    col *= 1.0 + 0.3 * flash * s.level * (1.0 - s.breakdown);
    // Vignette and a soft shoulder for the highlights.
    vec2 q = gl_FragCoord.xy / resolution - 0.5;
    col *= 1.0 - 0.9 * dot(q, q);
    fragColor = vec4(col / (1.0 + col * 0.3), 1.0);
}
