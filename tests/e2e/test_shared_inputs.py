"""Effects that share inputs cost one draw each per frame, not one per path:
a document of 24 effects, each reading the next one twice (2^23 paths from
the first, well under 1 KB of file), reaches its first frame showing the
colour its deepest effect draws, and answers Esc. A frame of one draw per
path would take hours, so the generous waits below still tell the two
apart; bench/quit_latency.py measures how soon Esc ends the run."""
import docfile
from harness import Session, check, run

COLOUR = (204, 51, 102)
EFFECTS = 24
COMBINE_KEY, LEAF_KEY, FIRST_EFFECT_KEY = 200, 201, 100

# Shows the brighter of its two inputs, sampled at the same place.
COMBINE = """#version 150
uniform sampler2D tex;
uniform sampler2D tex1;
uniform vec2 resolution;
out vec4 colour;
void main() {
    vec2 uv = gl_FragCoord.xy / resolution;
    colour = vec4(max(texture(tex, uv).rgb, texture(tex1, uv).rgb), 1.0);
}
"""


def near(pixel, want, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(pixel, want))


def shared_input_document():
    effects = []
    for i in range(EFFECTS):
        key = FIRST_EFFECT_KEY + i
        last = i == EFFECTS - 1
        inputs = [] if last else [key + 1, key + 1]
        effects.append((key, [], inputs, LEAF_KEY if last else COMBINE_KEY, f"e{i}", False))
    leaf = docfile.constant_colour_shader(*(c / 255 for c in COLOUR))
    shaders = [(COMBINE_KEY, "resources\\default.vert", docfile.VERTEX_SOURCE,
                "resources\\combine.frag", COMBINE),
               (LEAF_KEY, "resources\\default.vert", docfile.VERTEX_SOURCE,
                "resources\\leaf.frag", leaf)]
    return docfile.document(events=[(1, FIRST_EFFECT_KEY, -1.0, 1000.0, "whole run")],
                            effects=effects, shaders=shaders)


def shared_inputs_reach_the_first_frame():
    content = shared_input_document()
    check(len(content) < 4096, f"the document is {len(content)} bytes")
    with Session(content=content) as s:
        s.wait_window()
        shot = s.wait_for_screen(lambda sh: near(sh.pixel(s.width // 2, s.height // 2), COLOUR),
                                 timeout=30)
        check(shot is not None, "the first frame never showed the deepest effect's colour")
        for x, y in [(3, 3), (s.width - 3, s.height - 3)]:
            check(near(shot.pixel(x, y), COLOUR), f"pixel ({x}, {y}) is {shot.pixel(x, y)}")
        s.key("Escape")
        check(s.wait_exit(timeout=30) == 0, "did not end with status 0 after Esc")
        check(not any(l.startswith("Not making effect outputs") for l in s.output()),
              "an output was refused within the memory budget")


if __name__ == "__main__":
    run(shared_inputs_reach_the_first_frame)
