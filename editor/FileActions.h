// The editor's Save and Load of the current document, and the one line that
// tells the user how the last of them went. A failure keeps the current
// document and the file on disk as they were; its reason stays on show until
// the next Save or Load succeeds.
#pragma once
#include <string>

struct Demo;
class Playback;
class Session;

struct FileStatus {
    std::string text;  // empty until the first Save or Load
    bool failed = false;
};

const FileStatus& fileStatus();

// Writes the session's document to its file name.
void saveCurrentDocument(Session& session);
// Reads the session's file name and makes it the session's document at once,
// destroying the old one; music, clock and paused are left alone.
void loadCurrentDocument(Session& session);
// Leaves the file and the document alone and shows why: action names what
// was refused ("Save", "Load"), reason why. The line goes to standard output
// too.
void refuseFileAction(const char* action, const std::string& reason);
// Replaces the document's track with "music.mp3" as an undo step (see
// importMusic); a file that cannot be read changes nothing.
void importMusicFile(Playback& playback, Session& session);
// At start-up: when the session's document has a recovery copy newer than
// its file, says so on the status line and on standard output.
void noteRecoveryCopy(const Session& session);
