// The "Effect Manager" window's body: the document's effects on the left with
// "New effect", and on the right an inspector of the picked effect (name,
// shader, feedback, input textures with thumbnails, input effects), where
// every change lands on the document at once and is one undo step.
//
// Names come from documents and may be empty, repeated or very long, so each
// row of every list pushes its position as an ID of its own (inside a scope
// per list): an empty label never reaches the root of a window, and two rows
// never act as one.
// The effectInputs graph stays acyclic: the add-effect combo leaves out the
// inspected effect and every effect that already reaches it, and the pick
// waiting for "Add##effect" (shared by all effects) is not offered to an
// effect it would now close a cycle with.
#include "editor/EffectManager.h"
#include <imgui.h>
#include <algorithm>
#include <cstring>
#include "document/Demo.h"
#include "document/EffectGraph.h"
#include "document/InputList.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/TextureImage.h"
#include "editor/UndoSteps.h"
#include "app/Session.h"
#include "render/DocumentGl.h"

void forgetInEffectManager(Editor& editor, const Effect& effect) {
    EffectManagerState& state = editor.forDocument().effectManager;
    if (state.selected == &effect) state.selected = nullptr;
    if (state.pendingInput == &effect) state.pendingInput = nullptr;
}

// The quad follows the program by itself at the next draw.
static void assignShader(Editor& editor, Effect& effect, ShaderProgram* program) {
    ShaderProgram* before = effect.shader;
    effect.shader = program;
    recordEdit(editor, fieldChange(effect.shader, before));
}

// Changes one of the effect's input lists and records the change: the old
// list is copied only when something is edited.
template <typename T, typename Edit>
static void editInputs(Editor& editor, std::list<T>& list, Edit edit) {
    std::list<T> before = list;
    edit(list);
    recordEdit(editor, fieldChange(list, std::move(before)));
}

static void drawEffectList(Editor& editor, Demo& demo) {
    EffectManagerState& state = editor.forDocument().effectManager;
    ImGui::BeginChild("Selectables", ImVec2(300, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    if (ImGui::Button("New effect")) {
        Effect* effect =
            demo.effects.push_back(new Effect("untitled effect", nullptr, 0, nullptr, false));
        recordEdit(editor, std::make_unique<Added<Effect>>(demo.effects, effect));
    }
    for (size_t i = 0; i < demo.effects.size(); ++i) {
        Effect* effect = demo.effects[i];
        bool selected = effect == state.selected;
        ImGui::PushID(int(i));
        ImGui::Selectable(effect->name.c_str(), &selected);
        ImGui::PopID();
        if (selected) state.selected = effect;
    }
    ImGui::EndChild();
}

static void drawShaderCombo(Editor& editor, Demo& demo, Effect& effect) {
    const char* preview =
        effect.shader ? effect.shader->fragmentPath.c_str() : "<no shader selected>";
    if (!ImGui::BeginCombo("Shader", preview)) return;
    for (size_t i = 0; i < demo.shaders.size(); ++i) {
        ShaderProgram* program = demo.shaders[i];
        const bool current = program == effect.shader;
        bool selected = current;
        ImGui::PushID(int(i));
        if (ImGui::Selectable(program->fragmentPath.c_str(), &selected))
            assignShader(editor, effect, program);
        if (current) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// "-", then "^" unless first, then "v" unless last; what was pressed goes into edit.
template <typename T>
static void rowButtons(size_t position, size_t count, T value, InputListEdit<T>& edit) {
    using Kind = typename InputListEdit<T>::Kind;
    if (ImGui::Button("-")) edit = {Kind::remove, position, value};
    if (position > 0) {
        ImGui::SameLine();
        if (ImGui::Button("^")) edit = {Kind::up, position, value};
    }
    if (position + 1 < count) {
        ImGui::SameLine();
        if (ImGui::Button("v")) edit = {Kind::down, position, value};
    }
}

// An input's label: the GL name it stands for with a thumbnail (none shows
// as "ID 0"), or "Music".
static void drawTextureInputLabel(DocumentGl& gl, const TextureInput& input) {
    switch (input.kind) {
    case TextureInputKind::None:
    case TextureInputKind::Image:
    case TextureInputKind::Bare: {
        const uint32_t name = gl.textureName(input);
        ImGui::Text("ID %d", int(name));
        ImGui::SameLine();
        textureImage(name, ImVec2(96, 54));
        return;
    }
    case TextureInputKind::Music: ImGui::TextUnformatted("Music"); return;
    }
}

// One "Add" button per kind that is picked rather than typed. The music is
// its spectrum and waveform, 512 x 2, on the next unit.
static void drawAddKindButtons(Editor& editor, Effect& effect) {
    ImGui::SameLine();
    if (ImGui::Button("Music##texture"))
        editInputs(editor, effect.textureInputs,
                   [](auto& list) { list.push_back(TextureInput::ofMusic()); });
}

// Any value "-" is pressed on is removed, none included, so an entry added
// by mistake never stays stuck on a texture unit. A number typed in that is
// the name of one of the document's textures becomes a reference to it.
static void drawTextureInputs(Editor& editor, DocumentGl& gl, Effect& effect) {
    ImGui::Text("Input textures: %d", int(effect.textureInputs.size()));
    InputListEdit<TextureInput> edit;
    size_t position = 0;
    ImGui::PushID("textureInputs");
    for (const TextureInput& texture : effect.textureInputs) {
        ImGui::PushID(int(position));
        drawTextureInputLabel(gl, texture);
        ImGui::SameLine();
        rowButtons(position, effect.textureInputs.size(), texture, edit);
        ImGui::PopID();
        ++position;
    }
    ImGui::PopID();
    if (edit.kind != InputListEdit<TextureInput>::Kind::none)
        editInputs(editor, effect.textureInputs, [&](auto& list) { edit.apply(list); });

    int& newTextureId = editor.forDocument().effectManager.newTextureId;
    ImGui::PushItemWidth(100);
    ImGui::InputInt("##texture", &newTextureId, 1, 100);
    ImGui::SameLine();
    ImGui::PopItemWidth();
    if (ImGui::Button("Add##texture")) {
        const uint32_t name = uint32_t(newTextureId);
        Texture* texture = gl.textureNamed(name);
        const TextureInput input = texture ? TextureInput::of(texture) : TextureInput::bare(name);
        editInputs(editor, effect.textureInputs, [&](auto& list) { list.push_back(input); });
    }
    drawAddKindButtons(editor, effect);
}

// A none entry (from a file) is shown as "<none>": it can be moved or removed.
static void drawEffectInputs(Editor& editor, Effect& effect) {
    ImGui::Text("Input effects: %d", int(effect.effectInputs.size()));
    InputListEdit<Effect*> edit;
    size_t position = 0;
    ImGui::PushID("effectInputs");
    for (Effect* input : effect.effectInputs) {
        ImGui::PushID(int(position));
        rowButtons(position, effect.effectInputs.size(), input, edit);
        ImGui::SameLine();
        bool selected = false;
        if (!input)
            ImGui::TextUnformatted("<none>");
        else if (ImGui::Selectable(input->name.c_str(), &selected))
            editor.forDocument().effectManager.selected = input;
        ImGui::PopID();
        ++position;
    }
    ImGui::PopID();
    if (edit.kind != InputListEdit<Effect*>::Kind::none)
        editInputs(editor, effect.effectInputs, [&](auto& list) { edit.apply(list); });
}

static bool offerable(const Effect& effect, const Effect* input) {
    return input && !closesCycle(&effect, input);
}

static void drawAddEffect(Editor& editor, Demo& demo, Effect& effect) {
    Effect*& pendingInputEffect = editor.forDocument().effectManager.pendingInput;
    const char* preview =
        offerable(effect, pendingInputEffect) ? pendingInputEffect->name.c_str() : "<add effect>";
    if (ImGui::BeginCombo("##effect", preview)) {
        const auto refused = effectsReaching(&effect, demo.effects.pointers());
        for (size_t i = 0; i < demo.effects.size(); ++i) {
            Effect* candidate = demo.effects[i];
            if (refused.count(candidate)) continue;
            const bool current = candidate == pendingInputEffect;
            bool selected = current;
            ImGui::PushID(int(i));
            if (ImGui::Selectable(candidate->name.c_str(), &selected))
                pendingInputEffect = candidate;
            if (current) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (!offerable(effect, pendingInputEffect)) return;
    ImGui::SameLine();
    if (ImGui::Button("Add##effect")) {
        Effect* input = pendingInputEffect;
        editInputs(editor, effect.effectInputs, [&](auto& list) { list.push_back(input); });
        pendingInputEffect = nullptr;
    }
}

// Events that played the effect play nothing and inputs that named it become
// none entries, in the same undo step: the picture changes at once to what a
// restart from the saved file would show.
static void removeEffect(Editor& editor, Session& session, Demo& demo, Effect& effect) {
    if (std::find(demo.effects.begin(), demo.effects.end(), &effect) == demo.effects.end()) return;
    performEdit(editor, session, std::make_unique<EffectRemoval>(demo, effect));
    editor.forDocument().effectManager.selected = nullptr;
}

static void drawInspector(Editor& editor, Session& session, Demo& demo, DocumentGl& gl,
                          Effect& effect) {
    char name[255];
    const size_t length = std::min(effect.name.size(), sizeof name - 1);
    std::memcpy(name, effect.name.data(), length);
    name[length] = '\0';
    ImGui::Text("Effect: %s", name);
    ImGui::Separator();
    if (ImGui::InputText("Name", name, sizeof name)) {
        std::string before = std::move(effect.name);
        effect.name = name;
        recordEdit(editor, fieldChange(effect.name, std::move(before)), &effect.name);
    }
    drawShaderCombo(editor, demo, effect);
    ImGui::Separator();
    const bool feedback = effect.feedback;
    if (ImGui::Checkbox("Input from self (feedback loop)", &effect.feedback))
        recordEdit(editor, fieldChange(effect.feedback, feedback));
    ImGui::Separator();
    drawTextureInputs(editor, gl, effect);
    ImGui::Separator();
    drawEffectInputs(editor, effect);
    drawAddEffect(editor, demo, effect);
    ImGui::Separator();
    if (ImGui::Button("Remove effect")) removeEffect(editor, session, demo, effect);
}

void drawEffectManager(Session& session, Editor& editor) {
    if (!session.demo()) return;
    drawEffectList(editor, *session.demo());
    ImGui::SameLine();
    ImGui::BeginChild("Inspector", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    if (Effect* selected = editor.forDocument().effectManager.selected)
        drawInspector(editor, session, *session.demo(), *session.gl(), *selected);
    ImGui::EndChild();
}
