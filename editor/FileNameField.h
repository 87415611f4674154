// The file row's name field. It edits text of its own, which may grow past
// what a document's file name holds, so that a name too long is refused
// whole instead of being cut and saved under another name: the session's
// session.fileName takes the text only while it fits. A name set elsewhere
// (start-up chose content.dat) shows in the field at the next frame.
#pragma once
#include <cstddef>
#include <string>

class Session;

// The longest file name Save and Load accept, in bytes.
extern const size_t maxFileNameLength;

// The field's text, and what it last handed to the session, which tells a
// name typed here from one set elsewhere.
struct FileNameFieldState {
    std::string text;
    std::string lastHandedOver;
    bool synced = false;
};

void drawFileNameField(Session& session, FileNameFieldState& field);

// Why Save or Load cannot use the name in the field; empty when it can.
std::string fileNameRefusal(const FileNameFieldState& field);
