#!/usr/bin/env python3
"""Writes the seed corpus of the document fuzz target into fuzz/corpus: small
valid documents that use every record kind and the ways keys may refer, and
damaged ones (cut short, a huge count, a huge length, trailing bytes).
Run it again only to change the seeds; the files are kept in the repository."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from docfile import document, f32, u32  # noqa: E402

VERT = "#version 150\nin vec3 vp;\nvoid main() { gl_Position = vec4(vp, 1.0); }\n"
FRAG = "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n"

full = document(
    events=[(1, 4, 0.0, 16.0, "intro"), (2, 5, 16.0, 32.0, "bol"), (3, 0, 32.0, 48.0, "")],
    effects=[(4, [1, 2], [5, 99], 7, "intro", 0), (5, [], [4], 8, "bol", 1),
             (6, [7], [], 0, "bare", 0)],
    shaders=[(7, "resources\\default.vert", VERT, "resources\\texture.frag", FRAG),
             (8, "resources\\default.vert", VERT, "resources\\bol.frag", "")],
    textures=[("resources\\card.png", b"\x89PNG\r\n\x1a\n" + bytes(24)), ("empty.png", b"")],
    music=b"ID3\x04\x00" + bytes(11))

seeds = {
    "new-document": document(),
    "intro-event": document(events=[(1, 2, 0.0, 16.0, "intro")],
                            effects=[(2, [], [], 0, "e", 0)]),
    "full": full,
    "free-keys": document(
        events=[(0xCAFEBABE, 0x700, 0.0, 8.0, "a"), (5, 0xFFFFFFFF, 1.0, 2.0, "wrong kind")],
        effects=[(0x700, [99], [0x80000000, 1234, 0x700], 0xFFFFFFFF, "a", 1),
                 (0x80000000, [], [], 5, "b", 0), (0x700, [], [], 0, "repeated", 0)],
        shaders=[(0xFFFFFFFF, "v", VERT, "f", FRAG)]),
    "full-cut": full[:len(full) // 2],
    "full-trailing": full + b"\x01\x02\x03trailing",
    "huge-count": u32(0xFFFFFFFF) + bytes(16),
    "huge-length": u32(1) + u32(1) + u32(0) + f32(0) + f32(1) + u32(0xFFFFFFF0) + b"name",
    "huge-inputs": document(effects=[(1, [], [], 0, "e", 0)])[:12] + u32(0x40000000) + bytes(12),
}

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, "corpus", name + ".dat"), "wb") as f:
        f.write(data)
