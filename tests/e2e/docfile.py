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


def document(events=(), effects=(), shaders=(), textures=(), music=b""):
    """Every tuple lists a record's fields in file order:
    events (key, effect key, start, end, name);
    effects (key, texture ids, input effect keys, shader key, name, feedback);
    shaders (key, vertex path, vertex source, fragment path, fragment source);
    textures (name, image bytes)."""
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
    return bytes(out + block(music))


def single_shader_document(fragment, music=b""):
    """One event over the whole run playing one effect drawn by fragment."""
    shader = (3, "resources\\default.vert", VERTEX_SOURCE, "resources\\e2e.frag", fragment)
    return document(events=[(1, 2, -1.0, 1000.0, "whole run")],
                    effects=[(2, [], [], 3, "e2e", False)], shaders=[shader], music=music)


def saved_fragment(data, fragment_path):
    """The fragment source stored after fragment_path in the document file
    data (the fragment path's block is followed by the source's)."""
    path_block = block(fragment_path)
    at = data.find(path_block)
    check(at >= 0, f"the saved document has no program at {fragment_path}")
    at += len(path_block)
    length = int.from_bytes(data[at:at + 4], "little")
    return data[at + 4:at + 4 + length].decode()
