// Where the editor's windows open the first time (no imgui.ini entry yet):
// tiled over the display so that each is readable and none is hidden behind
// another. A layout Dear ImGui saved (imgui.ini) wins over these places.
//
// Below the main menu bar the display is cut into two columns of tiles that
// never overlap: on the left the main window, Sync Tracks under it (its beat
// lanes under the timeline) and the Texture Manager; on the right the Shader
// Editor, the Effect Manager and the Viewport (as wide as its 16:9 picture).
// Lists, the inspector, the source text and the track rows scroll inside
// their tiles; every fixed row fits. Everything scales with the display.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

enum class EditorWindow { Main, ShaderEditor, SyncTracks, EffectManager, TextureManager, Viewport };

// A window's first-use rectangle on a display of the given size, with menu
// and title bars barHeight high.
ImRect firstUseRect(EditorWindow window, ImVec2 display, float barHeight);

// Before the window's Begin: its first-use place on the current display,
// unless the caller has already placed it for this frame.
void placeOnFirstUse(EditorWindow window);
