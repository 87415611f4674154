// The timeline panel's event tools: the "New event" button above the rows,
// and the popup a right click on a row's name opens for that one event, with
// its name, the effect it plays and "Delete event". Changes go straight into
// the current document, like everything else in the editor, each one an undo
// step (typing into the name field is one step until the field is left).
#pragma once
#include <string>

class Editor;
struct Event;
class Session;

// What the popup holds of the current document: the event it edits (picked
// by the row that was right-clicked, so rows with equal names still open
// their own event) and the text of its name field.
struct EventPopupState {
    Event* target = nullptr;
    bool openRequested = false;
    std::string nameText;
};

// "New event": appends an event made at the current beat.
void drawNewEventButton(Session& session, Editor& editor, float currentBeat);

// Opens the popup for event at the next drawEventPopup of this frame.
void openEventPopup(Editor& editor, Event* event);

// The popup, in the window that holds the timeline panel. It closes itself
// when its event is no longer in the current document.
void drawEventPopup(Session& session, Editor& editor);
