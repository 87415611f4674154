"""Builds document files byte by byte for the end-to-end tests, independently
of the program's own writer, so a test states exactly what the file holds,
and reads back what a test needs from a file the program saved."""
import struct

from harness import check


def u32(value):
    return struct.pack("<I", value)


def f32(value):
    return struct.pack("<f", value)


def block(data):
    if isinstance(data, str):
        data = data.encode()
    return u32(len(data)) + data


VERTEX_SOURCE = """#version 150
in vec3 vp;
void main() { gl_Position = vec4(vp, 1.0); }
"""


def constant_colour_shader(r, g, b):
    return ("#version 150\nout vec4 colour;\n"
            f"void main() {{ colour = vec4({r:.4f}, {g:.4f}, {b:.4f}, 1.0); }}\n")


INTERPOLATIONS = {"step": 0, "linear": 1, "smooth": 2, "ramp": 3}
SECTIONS_SIGNATURE = b"TVKSECTS"


def section(tag, body, version=1):
    """One tagged section: 4-byte tag, version, length, body."""
    return tag + u32(version) + block(body)


def tracks_section(tracks):
    """The sync tracks section of tracks, each (name, keys) with keys
    (beat, value, interpolation name or number) in rising beats."""
    body = bytearray(u32(len(tracks)))
    for name, keys in tracks:
        body += block(name) + u32(len(keys))
        for beat, value, interpolation in keys:
            kind = INTERPOLATIONS.get(interpolation, interpolation)
            body += f32(beat) + f32(value) + bytes([kind])
    return section(b"SYNC", bytes(body))


def music_inputs_section(entries):
    """The music inputs section: (effect position, texture input position)
    pairs in rising order, each naming an input stored as 0."""
    body = u32(len(entries)) + b"".join(u32(e) + u32(i) for e, i in entries)
    return section(b"MUSC", body)


def end_beat_section(beat):
    """The end beat section: where the production ends."""
    return section(b"ENDB", f32(beat))


def tempo_section(bpm, beat_zero):
    """The tempo section: beats per minute and the music's seconds at beat 0."""
    return section(b"TMPO", f32(bpm) + f32(beat_zero))


def document(events=(), effects=(), shaders=(), textures=(), music=b"", tracks=(),
             music_inputs=(), end_beat=None, tempo=None):
    """Every tuple lists a record's fields in file order:
    events (key, effect key, start, end, name);
    effects (key, texture ids, input effect keys, shader key, name, feedback);
    shaders (key, vertex path, vertex source, fragment path, fragment source);
    textures (name, image bytes);
    tracks (name, keys), keys (beat, value, interpolation): see tracks_section;
    music_inputs: see music_inputs_section;
    end_beat: the document's own end beat, None for none;
    tempo: (bpm, seconds into the music of beat 0), None for none.
    Without any of those the file is the plain record, else the record is
    followed by the sections signature and the tracks, music inputs, end
    beat and tempo sections."""
    # A bytearray grows in place, so documents of many records build in linear time.
    out = bytearray(u32(len(events)))
    for key, effect, start, end, name in events:
        out += u32(key) + u32(effect) + f32(start) + f32(end) + block(name)
    out += u32(len(effects))
    for key, texture_ids, inputs, shader, name, feedback in effects:
        out += u32(key) + u32(len(texture_ids)) + b"".join(u32(t) for t in texture_ids)
        out += u32(len(inputs)) + b"".join(u32(k) for k in inputs)
        out += u32(shader) + block(name) + bytes([1 if feedback else 0])
    out += u32(len(shaders))
    for key, vertex_path, vertex_source, fragment_path, fragment_source in shaders:
        out += u32(key) + block(vertex_path) + block(vertex_source)
        out += block(fragment_path) + block(fragment_source)
    out += u32(len(textures))
    for name, image in textures:
        out += block(name) + block(image)
    out += block(music)
    if tracks or music_inputs or end_beat is not None or tempo is not None:
        out += SECTIONS_SIGNATURE
    if tracks:
        out += tracks_section(tracks)
    if music_inputs:
        out += music_inputs_section(music_inputs)
    if end_beat is not None:
        out += end_beat_section(end_beat)
    if tempo is not None:
        out += tempo_section(*tempo)
    return bytes(out)


def single_shader_document(fragment, music=b"", tracks=(), tempo=None):
    """One event over the whole run playing one effect drawn by fragment."""
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag", fragment)
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [], [], 3, "e2e", False)], shaders=[shader], music=music,
                    tracks=tracks, tempo=tempo)


def saved_fragment(data, fragment_path):
    """The fragment source stored after fragment_path in the document file
    data (the fragment path's block is followed by the source's)."""
    path_block = block(fragment_path)
    at = data.find(path_block)
    check(at >= 0, f"the saved document has no program at {fragment_path}")
    at += len(path_block)
    length = int.from_bytes(data[at:at + 4], "little")
    return data[at + 4:at + 4 + length].decode()


class _Cursor:
    def __init__(self, data):
        self.data, self.at = data, 0

    def u32(self):
        value = int.from_bytes(self.data[self.at:self.at + 4], "little")
        self.at += 4
        return value

    def f32(self):
        value = struct.unpack("<f", self.data[self.at:self.at + 4])[0]
        self.at += 4
        return value

    def skip_u32s(self):
        count = self.u32()
        self.at += 4 * count

    def block(self):
        length = self.u32()
        self.at += length
        return self.data[self.at - length:self.at]


def _read_record(cursor):
    """The events [(key, effect key, start, end, name)] and the effect keys of
    the record at the cursor, which ends past the record."""
    events = []
    for _ in range(cursor.u32()):
        key, effect, start, end = cursor.u32(), cursor.u32(), cursor.f32(), cursor.f32()
        events.append((key, effect, start, end, cursor.block().decode()))
    effect_keys = []
    for _ in range(cursor.u32()):
        effect_keys.append(cursor.u32())
        cursor.skip_u32s()  # texture ids
        cursor.skip_u32s()  # input effect keys
        cursor.u32(), cursor.block()
        cursor.at += 1
    for _ in range(cursor.u32()):  # shader programs
        cursor.u32()
        for _ in range(4):
            cursor.block()
    for _ in range(cursor.u32()):  # textures
        cursor.block(), cursor.block()
    cursor.block()  # music
    return events, effect_keys


def saved_record(data):
    """The events [(key, effect key, start, end, name)] and the effect keys,
    in file order, of a document file the program saved."""
    return _read_record(_Cursor(data))


def sections_of(data):
    """(tag, version, body) of each section after the record."""
    cursor = _Cursor(data)
    _read_record(cursor)
    if data[cursor.at:cursor.at + 8] != SECTIONS_SIGNATURE:
        return []
    cursor.at += 8
    found = []
    while cursor.at < len(data):
        tag = data[cursor.at:cursor.at + 4]
        cursor.at += 4
        version = cursor.u32()
        found.append((tag, version, cursor.block()))
    return found
