#!/usr/bin/env python3
"""Writes the seed corpus of the document fuzz target into fuzz/document-corpus:
small valid documents that use every record kind and the ways keys may refer, and
damaged ones (cut short, a huge count, a huge length, trailing bytes), and
documents with sync tracks, an end beat and a tempo: as the writer makes them, with sections a later
writer might add, and damaged.
Run it again only to change the seeds; the files are kept in the repository."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from docfile import (SECTIONS_SIGNATURE, document, end_beat_section, f32,  # noqa: E402
                     music_inputs_section, section, tempo_section, tracks_section, u32)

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

TRACKS = [("fade", [(8.0, 0.0, "linear"), (16.0, 1.0, "step")]),
          ("camera_z", [(-2.5, -3.0, "smooth"), (0.0, 3.25, "ramp"), (64.0, 0.5, "step")]),
          ("unread", [])]
with_tracks = document(events=[(1, 2, 0.0, 16.0, "intro")], effects=[(2, [], [], 3, "e", 0)],
                       shaders=[(3, "v", VERT, "f", FRAG)], tracks=TRACKS)
plain_record = document(events=[(1, 2, 0.0, 16.0, "intro")], effects=[(2, [], [], 3, "e", 0)],
                        shaders=[(3, "v", VERT, "f", FRAG)])
later_tracks = tracks_section(TRACKS[:1])
later_tracks = later_tracks[:4] + u32(2) + u32(len(later_tracks) - 12 + 3) + later_tracks[12:] + b"new"
later_music = music_inputs_section([(0, 0)])
later_music = later_music[:4] + u32(3) + u32(len(later_music) - 12 + 4) + later_music[12:] + b"tail"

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
    "tracks": with_tracks,
    "tracks-later-sections": plain_record + SECTIONS_SIGNATURE + section(b"MUSI", b"\x01" * 6)
    + later_tracks + section(b"ZZZZ", b"", version=7),
    "tracks-bad-name": document(tracks=[("gl_fade", [(0.0, 1.0, "step")])]),
    "tracks-falling-beats": document(tracks=[("fade", [(2.0, 0.0, "linear"), (1.0, 1.0, "step")])]),
    "tracks-cut": with_tracks[:-5],
    "tracks-huge-keys": document(tracks=[("fade", [])])[:-4] + u32(0x10000000),
    "music-inputs": document(events=[(1, 2, 0.0, 16.0, "bars")],
                             effects=[(2, [0, 3, 0], [], 0, "bars", 0), (4, [0], [], 0, "b", 0)],
                             tracks=TRACKS[:1], music_inputs=[(0, 0), (0, 2), (1, 0)]),
    "music-inputs-on-a-texture": plain_record[:-4] + bytes(4) + SECTIONS_SIGNATURE
    + music_inputs_section([(0, 0)]),
    # What Save keeps: a later MUSC with a tail before a later SYNC, sections
    # safe to copy (tag ending in a lowercase letter) and not, empty sections.
    "kept-sections": document(events=[(1, 2, 0.0, 16.0, "bars")],
                              effects=[(2, [0, 3], [], 0, "bars", 0)])
    + SECTIONS_SIGNATURE + later_music + section(b"tmpo", b"\x00\x00\x03\x43", version=3)
    + later_tracks + section(b"EFXO", b"\x01\x00\x00\x00\x02", version=1),
    "empty-known-sections": plain_record + SECTIONS_SIGNATURE + section(b"SYNC", u32(0))
    + section(b"MUSC", u32(0), version=4),
    "end-beat": document(events=[(1, 2, 0.0, 32.0, "intro")], effects=[(2, [], [], 0, "e", 0)],
                         tracks=TRACKS[:1], end_beat=32.0),
    "end-beat-later": plain_record + SECTIONS_SIGNATURE
    + section(b"ENDB", f32(8.0) + b"more", version=2),
    "end-beat-nan": plain_record + SECTIONS_SIGNATURE + end_beat_section(float("nan")),
    "end-beat-short": plain_record + SECTIONS_SIGNATURE + section(b"ENDB", b"\x00\x00"),
    "tempo": document(events=[(1, 2, 0.0, 32.0, "intro")], effects=[(2, [], [], 0, "e", 0)],
                      tracks=TRACKS[:1], end_beat=32.0, tempo=(128.0, 0.125)),
    "tempo-later": plain_record + SECTIONS_SIGNATURE
    + section(b"TMPO", f32(140.0) + f32(-1.5) + b"tail", version=2),
    "tempo-too-fast": plain_record + SECTIONS_SIGNATURE + tempo_section(1000.0, 0.0),
    "tempo-short": plain_record + SECTIONS_SIGNATURE + section(b"TMPO", f32(120.0)),
    "flags-and-unknown": document(effects=[(1, [], [], 0, "e", 0)])[:-13] + b"\x07" + bytes(12)
    + SECTIONS_SIGNATURE + section(b"REFS", b"\x01", version=2) + section(b"note", b"x"),
}

os.makedirs(os.path.join(HERE, "document-corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, "document-corpus", name + ".dat"), "wb") as f:
        f.write(data)
