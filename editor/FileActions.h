// The editor's New, Save and Load of the current document, and the one line
// that tells the user how the last file action went. A failure keeps the current
// document and the file on disk as they were; its reason stays on show until
// the next Save or Load succeeds.
#pragma once
#include <string>

struct Demo;
class Editor;
class Playback;
class Session;

// The status line, part of the editor.
struct FileStatus {
    std::string text;  // empty until the first Save or Load
    bool failed = false;
};

// Writes the session's document to its file name.
void saveCurrentDocument(Session& session, FileStatus& status);
// Reads the session's file name and makes it the session's document at once,
// destroying the old one; music, clock and paused are left alone.
void loadCurrentDocument(Session& session, FileStatus& status);
// Writes a recovery copy of the session's document when it has changes not
// yet saved (see document/Recovery.h); nothing otherwise. Runs before
// anything that would lose them: quitting, New, Load, a restore. False only
// when there were changes and no copy could be written anywhere: then New,
// Load and a restore are refused, and the quit ends with status 1.
bool keepUnsavedWork(Session& session);
// Makes an empty document named untitled.demo current, after keeping unsaved
// work; music, clock and paused are left alone, as by Load.
void newDocument(Session& session, FileStatus& status);
// Leaves the file and the document alone and shows why: action names what
// was refused ("Save", "Load"), reason why. The line goes to standard output
// too.
void refuseFileAction(FileStatus& status, const char* action, const std::string& reason);
// Replaces the document's track with "music.mp3" as an undo step (see
// importMusic); a file that cannot be read changes nothing.
void importMusicFile(Editor& editor, Playback& playback, Session& session);
// Shows text on the status line (as a failure when failed) and prints it to
// standard output: the outcome of a file action that is not Save or Load.
void reportFileStatus(FileStatus& status, const std::string& text, bool failed);
// Empties the status line.
void clearFileStatus(FileStatus& status);
