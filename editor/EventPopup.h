// The timeline panel's event tools: the "New event" button above the rows,
// and the popup a right click on a row's name opens for that one event, with
// its name, the effect it plays and "Delete event". Changes go straight into
// the current document, like everything else in the editor, each one an undo
// step (typing into the name field is one step until the field is left).
#pragma once

struct Event;
class Session;

// "New event": appends an event made at the current beat.
void drawNewEventButton(Session& session, float currentBeat);

// Opens the popup for event at the next drawEventPopup of this frame.
void openEventPopup(Event* event);

// The popup, in the window that holds the timeline panel. It closes itself
// when its event is no longer in the current document (deleted, or another
// document loaded).
void drawEventPopup(Session& session);

// Forgets the event it was opened for: the document was replaced.
void resetEventPopup();
