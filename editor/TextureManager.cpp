// The "Texture Manager" window's body: "Load image" opens the image picker (a
// modal listing the `resources` directory, read anew every frame, and a file
// name field), "Delete" takes out the picked texture, the list on the left
// picks by position, and the inspector on the right shows the pick's name,
// GL name (the ID effects take as input), size and a preview.
//
// The pick is a position and a pointer. The list re-picks the entry at the
// position whenever there is one; after another document is loaded the
// pointer may still name a texture of the old one, so "Delete" takes out only
// a texture it finds, by identity, in the current document.
//
// Both "Load image" and "Delete" are undo steps; a deleted texture lives on in
// its step, with the inputs that referred to it, until the step goes.
#include "editor/TextureManager.h"
#include <imgui.h>
#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "app/Session.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/TextureImage.h"
#include "editor/UndoSteps.h"
#include "render/DocumentGl.h"

// Every entry in the platform's order, "." and ".." included, verbatim.
static void listResources() {
    DIR* directory = opendir("resources");
    if (!directory) return;
    while (const dirent* entry = readdir(directory)) ImGui::TextUnformatted(entry->d_name);
    closedir(directory);
}

static void dropPick(TextureManagerState& state) {
    state.selected = nullptr;
    state.selectedIndex = 0;
}

void forgetInTextureManager(Editor& editor, const Texture& texture) {
    TextureManagerState& state = editor.forDocument().textureManager;
    if (state.selected == &texture) dropPick(state);
}

static void drawImagePicker(Editor& editor, Demo& demo, DocumentGl& gl) {
    if (!ImGui::BeginPopupModal("Load image file", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    char (&imageFileName)[1024] = editor.forDocument().textureManager.imageFileName;
    listResources();
    ImGui::InputText("Filename", imageFileName, sizeof imageFileName);
    if (ImGui::Button("OK", ImVec2(120, 0))) {
        Texture* texture =
            demo.textures.push_back(new Texture(std::string("resources\\") + imageFileName));
        gl.texture(*texture);
        recordEdit(editor, std::make_unique<Added<Texture>>(demo.textures, texture));
        std::memset(imageFileName, 0, sizeof imageFileName);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Effects that took the texture as input lose that input with it. The step
// lets the GL side go as the texture leaves.
static void deletePickedTexture(Editor& editor, Session& session, Demo& demo) {
    TextureManagerState& state = editor.forDocument().textureManager;
    if (!state.selected) return;
    if (std::find(demo.textures.begin(), demo.textures.end(), state.selected) !=
        demo.textures.end())
        performEdit(editor, session, std::make_unique<TextureDeletion>(demo, *state.selected));
    dropPick(state);
}

static void drawTextureList(TextureManagerState& state, Demo& demo) {
    ImGui::BeginChild("Selectables", ImVec2(300, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (size_t i = 0; i < demo.textures.size(); ++i) {
        Texture* texture = demo.textures[i];
        bool selected = int(i) == state.selectedIndex;
        ImGui::PushID(int(i));
        ImGui::Selectable(texture->name.c_str(), &selected);
        ImGui::PopID();
        if (selected) {
            state.selectedIndex = int(i);
            state.selected = texture;
        }
    }
    ImGui::EndChild();
}

static void drawTextureInspector(DocumentGl& gl, Texture& texture) {
    const uint32_t id = gl.texture(texture).id;
    ImGui::TextUnformatted(texture.name.data(), texture.name.data() + texture.name.size());
    char info[256];
    std::snprintf(info, sizeof info, "ID: %d    Dimensions: %d x %d", int(id),
                  texture.width, texture.height);
    ImGui::TextUnformatted(info);
    textureImage(id, ImVec2(256, 172));
}

void drawTextureManager(Session& session, Editor& editor) {
    if (!session.demo()) return;
    Demo& demo = *session.demo();
    DocumentGl& gl = *session.gl();
    drawImagePicker(editor, demo, gl);
    if (ImGui::Button("Load image")) ImGui::OpenPopup("Load image file");
    if (ImGui::Button("Delete")) deletePickedTexture(editor, session, demo);
    TextureManagerState& state = editor.forDocument().textureManager;
    drawTextureList(state, demo);
    ImGui::SameLine();
    ImGui::BeginChild("Inspector", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    if (state.selected) drawTextureInspector(gl, *state.selected);
    ImGui::EndChild();
}
