"""The live sound level reaches a shader: a document whose music is a loud
tone draws with a non-zero `sound`, one whose music is silence with 0. Audio
goes through SDL's disk driver, so the mixer really decodes and mixes."""
import os
import subprocess
import tempfile
import time

from docfile import single_shader_document
from harness import Session, check, run

# Red when the level is above zero, green always (so a drawn frame is told
# apart from the clear colour), blue a coarse reading of the level.
SHADER = """#version 150
uniform int sound;
out vec4 colour;
void main() {
    colour = vec4(sound > 0 ? 1.0 : 0.0, 1.0, clamp(float(sound) / 16384.0, 0.0, 1.0), 1.0);
}
"""


def mp3(synth_args):
    work = tempfile.mkdtemp(prefix="tarvik-mp3-")
    wav, out = os.path.join(work, "t.wav"), os.path.join(work, "t.mp3")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "20",
                    *synth_args], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", wav, out], check=True)
    with open(out, "rb") as f:
        return f.read()


def centre_after_playing(music):
    env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/dev/null"}
    with Session(content=single_shader_document(SHADER, music=music), env=env) as s:
        s.wait_window()
        # Green marks the document's effect on screen; from then on the music
        # plays, and a second is many mixed buffers.
        s.wait_for_screen(lambda sh: sh.pixel(640, 360)[1] == 255, timeout=10)
        time.sleep(1.0)
        pixel = s.screenshot().pixel(640, 360)
        s.key("Escape")
        check(s.wait_exit(timeout=5) == 0, "did not end with status 0")
        return pixel


def main():
    loud = centre_after_playing(mp3(["sine", "440", "vol", "0.5"]))
    check(loud[1] == 255, f"the document's effect is not on screen: {loud}")
    check(loud[0] == 255 and loud[2] > 60, f"a loud tone gave no sound level: {loud}")

    quiet = centre_after_playing(mp3(["sine", "440", "vol", "0"]))
    check(quiet[1] == 255, f"the document's effect is not on screen: {quiet}")
    check(quiet[0] == 0 and quiet[2] == 0, f"silence gave a sound level: {quiet}")


if __name__ == "__main__":
    run(main)
