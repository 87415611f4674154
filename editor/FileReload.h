// Edit in your own editor: while the program runs (with the editor shown or
// not), the shader sources and images the document names are followed on
// disk (app/FileWatcher.h), and a file whose bytes settle on something other
// than what the document holds is taken in, as one undo step that marks the
// document unsaved:
//
// - a shader source as by the shader editor's "Load", then rebuilt: the
//   compile log is printed and shown, and the picture follows, or stays on
//   the program last linked when the new source fails. A program with typing
//   not yet saved keeps its text: the shader editor offers the file instead;
// - an image through the checks of the image picker (a regular file, the
//   size its header declares, GL's limits, the memory budget), under the
//   texture's GL name; one that fails is reported in one line and the image
//   loaded before stays.
//
// What the shader editor's "Save" has just written is the document's own and
// is not taken back. The files followed are looked up again when the
// document is replaced or edited, not every frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "app/FileWatcher.h"

class Editor;
class Session;

class FileReload {
public:
    // Follows the session's documents for as long as it lives.
    FileReload(Session& session, Editor& editor);
    ~FileReload();
    FileReload(const FileReload&) = delete;
    FileReload& operator=(const FileReload&) = delete;

    // Once a frame, after the events and before the GUI frame.
    void poll(uint32_t nowMs);

private:
    void followDocument();

    Session& session_;
    Editor& editor_;
    FileWatcher watcher_;
    int listener_;
    bool replaced_ = true;
    unsigned long revision_ = 0;
    std::vector<std::string> followed_;
};

// Takes the files at these stored paths into the session's document, as
// described above, whatever their bytes were before.
void reloadFiles(Session& session, Editor& editor, const std::vector<std::string>& storedPaths);
