// The editor laid over playback: the main window, the windows its switches
// open, the viewport and the main menu bar, drawn once per frame while the
// editor is shown.
#pragma once

class Playback;
class Session;
struct EditorState;
struct FrameState;

// The whole editor for one frame, inside the GUI frame the loop opened: it
// edits the session's document, moves the playback and opens and closes the
// windows of state. The Viewport draws frame, the player's frame state.
void drawEditor(Session& session, Playback& playback, EditorState& state, FrameState& frame);
// The contents of the "Viewport" window: the frame's effect drawn into its
// output (frame's target), shown 16:9, flipped.
void drawViewportWindow(Session& session, FrameState& frame);
