// The editor's Viewport shows the player's frame. Its window is laid out with
// the rest of the GUI before the frame exists, since a window drawn after it
// may still seek, edit or load: it places the picture under a stand-in
// texture name and notes the pointer over it. Once every window has run, the
// player's frame is built from what they left and drawn once, into the
// played effect's output while the picture is placed (the window then only
// shows the GUI) or into the window otherwise; the GUI's draw data then names
// that output in place of the stand-in, before it is drawn over the window.
#pragma once
#include <imgui.h>
#include <cstdint>
#include "app/PlayerFrame.h"

class DocumentGl;
class Editor;
class Playback;
struct FrameState;

// What the Viewport window left in the GUI frame under way.
struct ViewportPicture {
    bool placed = false;
    PicturePointer pointer;
};

// Inside the Viewport window: the picture, 16:9 of the content width and
// flipped (outputs hold the bottom row first), with an invisible button over
// it so a drag on it does not move the window; a hold that starts on it is
// the picture's. The cursor is left after the picture.
void placeViewportPicture(ViewportPicture& picture);

// The player's frame once the editor's windows have run: the playback's beat
// as they left it, and the Viewport's picture as target while the editor
// shows it (its pointer as the mouse), else the window (width x height),
// whose mouse counts unless the GUI has it.
FrameState& buildPlayerFrame(PlayerFrame& frames, const Playback& playback, const Editor& editor,
                             int32_t width, int32_t height, bool guiHasMouse);

// Draws the frame once: into the window, or into the played effect's output
// with the window cleared to the frame's clear colour under the GUI.
void drawPlayerFrame(DocumentGl& gl, FrameState& frame);

// After ImGui::Render: the placed picture shows the output the frame was
// drawn into; when nothing was drawn into one, it shows nothing.
void showViewportPicture(ImDrawData& drawData, DocumentGl& gl, const FrameState& frame);
