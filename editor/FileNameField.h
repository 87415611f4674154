// The file row's name field. Its text is its own (Dear ImGui edits it in
// place, growing it as it is typed) and every edit goes to the session's
// file name, which Save, Load and Export Demo use; a name set elsewhere
// (start-up chose content.dat, New chose untitled.demo) shows in the field at
// the next frame. No length is imposed here: a name the system cannot take is
// refused by the system, with its reason, when Save or Load tries it.
#pragma once
#include <string>

class Session;

struct FileNameFieldState {
    std::string text;
};

void drawFileNameField(Session& session, FileNameFieldState& field);
