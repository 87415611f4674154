// What the editor shows: whether it is over the playback at all, and which of
// its windows are open. Owned by the frame loop, which toggles `visible` on
// Ctrl+T and hides the picture behind the Viewport; the editor's switches and
// close boxes change the rest.
#pragma once

struct EditorState {
    bool visible = false;
    bool showViewport = false;
    bool showShaderEditor = false;
    bool showEffectManager = false;
    bool showTextureManager = false;
    bool showGuiDemoWindow = false;
};
