"""A document from someone else names files outside the working directory:
its fragment source is ..\\DIR\\secret.txt and one of its images lies at an
absolute path elsewhere. Neither is followed nor read: one line names each,
a change to them pulls nothing into the document, and neither the screen,
the output nor the recovery copy written at the quit holds their bytes. The
document's image inside the working directory is followed as ever."""
import os
import shutil
import signal
import tempfile

from docfile import VERTEX_SOURCE, document
from harness import Session, check, run
from test_hot_reload import BLUE, RED, WHITE, half_and_half, png, save_by_rename, showing

SECRET = "hunter2-do-not-pull-me-in"


def production(secret_path, outside_image):
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, secret_path, half_and_half(1, 0, 0))
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [1], [], 3, "outside", False)], shaders=[shader],
                    textures=[("resources\\pic.png", png(WHITE)), (outside_image, png(WHITE))])


def files_holding(directory, text):
    found = []
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                if text.encode() in f.read():
                    found.append(path)
    return found


def test():
    outside = tempfile.mkdtemp(prefix="tarvik-e2e-outside-")
    secret_file = os.path.join(outside, "secret.txt")
    outside_image = os.path.join(outside, "pic.png")
    secret_path = "..\\" + os.path.basename(outside) + "\\secret.txt"
    with open(secret_file, "w") as f:
        f.write("not yet\n")
    with open(outside_image, "wb") as f:
        f.write(png(WHITE))
    try:
        with Session(content=production(secret_path, outside_image),
                     files={"resources/pic.png": png(WHITE)}) as s:
            s.wait_window()
            check(s.wait_for_screen(showing(RED, WHITE), timeout=20),
                  "the production never showed")
            for path in (secret_path, outside_image):
                named = [line for line in s.output() if line.startswith(f"Not following {path}:")]
                check(len(named) == 1, f"{path} was not named in exactly one line: {named}")

            # What a shader that pulls the secret in would look like.
            stolen = half_and_half(0, 1, 0) + f"// {SECRET}\n"
            with open(secret_file, "w") as f:
                f.write(stolen)
            with open(secret_file + ".part", "w") as f:
                f.write(stolen)
            os.rename(secret_file + ".part", secret_file)
            with open(outside_image + ".part", "wb") as f:
                f.write(png((0, 255, 0)))
            os.rename(outside_image + ".part", outside_image)
            # The file inside is followed still; once it shows, the changes
            # outside have had their time too.
            save_by_rename(s, "pic.png", png(BLUE))
            check(s.wait_for_screen(showing(RED, BLUE), timeout=10),
                  "the image inside the working directory was not followed")
            shot = s.wait_for_screen(lambda shot: not showing(RED, BLUE)(shot), timeout=1.5)
            check(shot is None, "the picture changed after the files outside did")
            output = "\n".join(s.output())
            check("Loading file " + secret_path not in output, "the secret file was read")
            check(SECRET not in output, "the secret reached the output")
            check(not any(line.startswith("Reloaded image " + outside_image)
                          for line in s.output()), "the image outside was reloaded")

            # The reload inside is unsaved work: the quit keeps it in a copy.
            s.proc.send_signal(signal.SIGTERM)
            check(s.wait_exit(20) == 0, "the quit failed")
            check(any("recovery" in line for line in s.output()), "no recovery copy was kept")
            check(files_holding(s.workdir, SECRET) == [],
                  f"the secret was written out: {files_holding(s.workdir, SECRET)}")
    finally:
        shutil.rmtree(outside, ignore_errors=True)


run(test)
