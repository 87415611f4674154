// The timeline panel's event tools: the "New event" button above the rows,
// and the popup a right click on a row's name opens for that one event, with
// its name, the effect it plays, its start and end beats and, set apart at
// the bottom, "Delete event". Changes go straight into the current document,
// like everything else in the editor, each one an undo step (typing into the
// name field, or dragging or typing one of the beats, is one step until the
// field is left). A start and end that do not make a range are refused, and
// the popup says why.
#pragma once
#include <string>

class Editor;
struct Event;
class Session;

// What the popup holds of the current document: the event it edits (picked
// by the row that was right-clicked, so rows with equal names still open
// their own event), the text of its name field, the beats its two number
// fields show, and why the last range given was refused.
struct EventPopupState {
    Event* target = nullptr;
    bool openRequested = false;
    std::string nameText;
    float range[2] = {0.0f, 0.0f};
    std::string refusal;
    double effectListShownAt = -1.0;  // GUI time of the last frame the effect list showed
};

// "New event": appends an event starting at start (the current beat as the
// timeline snaps it).
void drawNewEventButton(Session& session, Editor& editor, float start);

// Opens the popup for event at the next drawEventPopup of this frame.
void openEventPopup(Editor& editor, Event* event);

// The popup, in the window that holds the timeline panel. It closes itself
// when its event is no longer in the current document.
void drawEventPopup(Session& session, Editor& editor);
