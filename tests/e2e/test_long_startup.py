"""A signal or a closed window during a long start-up ends the run at the next
effect, not after the whole prepare pass. The document is a chain of 20,000
effects; with a small memory budget the first few outputs use it up, and
the one line that reports the refusal shows the prepare pass is under way.
The whole pass takes minutes here, so ending within the generous wait below
shows it was cut short; bench/quit_latency.py measures how soon."""
import signal

import docfile
from harness import Session, check, run

EFFECTS = 20000
SHADER_KEY, FIRST_EFFECT_KEY = 50000, 1000

# A little work per pixel, so the pass takes minutes on a software renderer.
FRAGMENT = """#version 150
uniform sampler2D tex;
uniform vec2 resolution;
out vec4 colour;
void main() {
    vec2 uv = gl_FragCoord.xy / resolution;
    vec3 c = texture(tex, uv).rgb;
    for (int i = 0; i < 24; ++i) c = fract(c * 1.37 + sin(uv.xyx * float(i)));
    colour = vec4(c, 1.0);
}
"""


def chain_document():
    effects = []
    for i in range(EFFECTS):
        key = FIRST_EFFECT_KEY + i
        inputs = [key - 1] if i else []
        effects.append((key, [], inputs, SHADER_KEY, "link", False))
    shader = (SHADER_KEY, "resources\\default.vert", docfile.VERTEX_SOURCE,
              "resources\\link.frag", FRAGMENT)
    last = FIRST_EFFECT_KEY + EFFECTS - 1
    return docfile.document(events=[(1, last, -1.0, 1000.0, "whole run")], effects=effects,
                            shaders=[shader])


def quit_during_prepare_pass(how, quit):
    with Session(content=chain_document(), env={"TARVIK_MEMORY_BUDGET_MB": "64"}) as s:
        s.wait_for_line(lambda l: l.startswith("Not making effect outputs"), timeout=60)
        s.wait_window()
        check(s.running(), f"{how}: the program ended before it was asked to")
        quit(s)
        status = s.wait_exit(timeout=30)
        check(status == 0, f"{how}: exit status {status}")


def main():
    quit_during_prepare_pass("SIGTERM", lambda s: s.proc.send_signal(signal.SIGTERM))
    quit_during_prepare_pass("window closed", lambda s: s.close_window())


if __name__ == "__main__":
    run(main)
