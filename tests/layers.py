#!/usr/bin/env python3
"""Checks that every source folder includes only its own layer and those below.

The layers, lowest first: document <- rules <- render <- app <- editor, export
(editor and export side by side, neither including the other). Each is a
library built from its folder and linked only to the layers below, so a wrong
include is caught here by name rather than later by a confusing link error.
app/main.cpp, the entry point, knows every layer. The GL-free layers (and the
unit tests and fuzz targets that link only them) include nothing of GL, SDL,
Dear ImGui or FFmpeg; only the editor (and the entry point) includes Dear ImGui.

  tests/layers.py [ROOT]     check the tree at ROOT (default: this checkout)
  tests/layers.py --self-test  plant bad includes in a scratch tree and make
                               sure each one is reported

Prints one line per wrong include and exits 1 when there is any.
"""
import os
import re
import sys
import tempfile

RANK = {"document": 0, "rules": 1, "render": 2, "app": 3, "editor": 4, "export": 4}
# Folders that are not layers but link a fixed set of them: the highest layer
# each may include.
CONSUMERS = {"tests/unit": "rules", "fuzz": "document"}
ENTRY_POINT = "app/main.cpp"
GL_FREE = {"document", "rules", "tests/unit", "fuzz"}
SYSTEM_BANNED = [
    (re.compile(r"^(GL/|SDL|imgui|backends/|libav|libsw|kiss|mpg123)"),
     lambda folder: folder in GL_FREE, "GL, SDL, Dear ImGui or FFmpeg in a GL-free layer"),
    (re.compile(r"^(imgui|backends/)"),
     lambda folder: folder not in GL_FREE and folder != "editor", "Dear ImGui outside the editor"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path):
    for folder in list(CONSUMERS) + list(RANK):
        if path.startswith(folder + "/"):
            return folder
    return None


def problems_in(root, path):
    folder = folder_of(path)
    limit = RANK[CONSUMERS.get(folder, folder)]
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = f"{path}:{number}: {line.strip()}"
            top = name.split("/")[0]
            if kind == '"' and top in RANK and top != folder and (
                    RANK[top] > limit or (RANK[top] == limit and folder in RANK)):
                yield f"{where}: {folder} may not include {top}"
            for pattern, applies, why in SYSTEM_BANNED:
                if kind == "<" and pattern.match(name) and applies(folder):
                    yield f"{where}: {why}"


def check(root):
    found = []
    for folder in list(RANK) + list(CONSUMERS):
        base = os.path.join(root, folder)
        for directory, _, names in sorted(os.walk(base)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                if path != ENTRY_POINT and folder_of(path) == folder:
                    found += problems_in(root, path)
    return found


# Each planted file holds one include its folder must not have.
PLANTED = [
    ("document/Bad.h", '#include "render/Render.h"'),
    ("rules/Bad.h", '#include "render/Render.h"'),
    ("rules/Bad2.cpp", "#include <SDL.h>"),
    ("render/Bad.cpp", '#include "app/Playback.h"'),
    ("render/Bad2.cpp", "#include <imgui.h>"),
    ("app/Bad.cpp", '#include "editor/Editor.h"'),
    ("editor/Bad.cpp", '#include "export/Exporter.h"'),
    ("export/Bad.cpp", '#include "editor/Editor.h"'),
    ("tests/unit/test_bad.cpp", '#include "render/Render.h"'),
    ("tests/unit/test_bad2.cpp", "#include <GL/glew.h>"),
    ("fuzz/fuzz_bad.cpp", '#include "rules/BeatClock.h"'),
]
ALLOWED = [
    ("rules/Good.cpp", '#include "document/Demo.h"\n#include <vector>'),
    ("render/Good.cpp", '#include "rules/FrameWalk.h"\n#include <GL/glew.h>'),
    ("editor/Good.cpp", '#include "app/Playback.h"\n#include <imgui.h>'),
    ("export/Good.cpp", '#include "app/Playback.h"\n#include <libavcodec/avcodec.h>'),
    ("tests/unit/test_good.cpp", '#include "rules/BeatClock.h"\n#include "tests/TextLines.h"'),
    ("app/main.cpp", '#include "editor/Editor.h"\n#include "export/Exporter.h"'),
]


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for path, text in PLANTED + ALLOWED:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text + "\n")
        found = check(root)
    reported = {line.split(":")[0] for line in found}
    missed = [path for path, _ in PLANTED if path not in reported]
    wrong = [path for path, _ in ALLOWED if path in reported]
    for path in missed:
        print(f"layers self-test: {path} was not reported")
    for path in wrong:
        print(f"layers self-test: {path} was reported but is allowed")
    return 1 if missed or wrong else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = check(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
