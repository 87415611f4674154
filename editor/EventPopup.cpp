// The "New event" button and the event popup.
//
// The popup has one identity in the panel's window; which event it edits is
// kept in the editor. Names come from documents: they are shown verbatim, never used as labels,
// since a label hides whatever follows "##" and an empty one is refused. The
// name field edits a string that grows with its text, so a name of any
// length is shown and kept whole.
#include "editor/EventPopup.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <string>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/EventActions.h"
#include "editor/UndoSteps.h"

namespace {

const char* const popupId = "Event";
const char* const noEffectName = "<none>";

void showName(const std::string& name) {
    ImGui::TextUnformatted(name.data(), name.data() + name.size());
}

void drawNameField(Editor& editor, Event& event) {
    std::string& nameText = editor.forDocument().eventPopup.nameText;
    // Outside an edit the field shows the name as it is now, which an undo
    // may have changed while the popup stayed open.
    if (ImGui::GetActiveID() != ImGui::GetID("Name") && nameText != event.name)
        nameText = event.name;
    if (!ImGui::InputText("Name", &nameText)) return;
    std::string before = std::move(event.name);
    event.name = nameText;
    recordEdit(editor, fieldChange(event.name, std::move(before)), &event.name);
}

// One choice of the effect list: a selectable with an ID of its own and the
// name drawn over it as plain text.
bool effectChoice(const std::string& name, bool selected) {
    const bool chosen = ImGui::Selectable("##effect", selected);
    if (selected) ImGui::SetItemDefaultFocus();
    ImGui::SameLine(0.0f, 0.0f);
    showName(name);
    return chosen;
}

void chooseEffect(Editor& editor, Event& event, Effect* effect) {
    Effect* before = event.effect;
    event.effect = effect;
    recordEdit(editor, fieldChange(event.effect, before));
}

void drawEffectList(Editor& editor, const Demo& demo, Event& event) {
    if (effectChoice(noEffectName, event.effect == nullptr)) chooseEffect(editor, event, nullptr);
    for (size_t i = 0; i < demo.effects.size(); ++i) {
        Effect* effect = demo.effects[i];
        ImGui::PushID(int(i));
        if (effectChoice(effect->name, event.effect == effect)) chooseEffect(editor, event, effect);
        ImGui::PopID();
    }
}

// The preview shows the effect the event plays.
void drawEffectCombo(Editor& editor, const Demo& demo, Event& event) {
    if (ImGui::BeginCombo("Effect", nullptr, ImGuiComboFlags_CustomPreview)) {
        drawEffectList(editor, demo, event);
        ImGui::EndCombo();
    }
    if (ImGui::BeginComboPreview()) {
        showName(event.effect ? event.effect->name : std::string(noEffectName));
        ImGui::EndComboPreview();
    }
}

void drawDeleteButton(Session& session, Editor& editor, Demo& demo) {
    if (!ImGui::Button("Delete event")) return;
    Event*& target = editor.forDocument().eventPopup.target;
    // Kept in its undo step, so an undo brings back the same event.
    if (containsEvent(demo, target))
        performEdit(editor, session, std::make_unique<Removed<Event>>(demo.events, target));
    target = nullptr;
    ImGui::CloseCurrentPopup();
}

}  // namespace

void drawNewEventButton(Session& session, Editor& editor, float currentBeat) {
    if (!ImGui::Button("New event") || !session.demo()) return;
    Event* event = addNewEvent(*session.demo(), currentBeat);
    recordEdit(editor, std::make_unique<Added<Event>>(session.demo()->events, event));
}

void openEventPopup(Editor& editor, Event* event) {
    EventPopupState& popup = editor.forDocument().eventPopup;
    popup.target = event;
    popup.nameText = event->name;
    popup.openRequested = true;
}

void drawEventPopup(Session& session, Editor& editor) {
    EventPopupState& popup = editor.forDocument().eventPopup;
    if (popup.openRequested) ImGui::OpenPopup(popupId);
    popup.openRequested = false;
    if (!ImGui::BeginPopup(popupId)) return;
    Demo* demo = session.demo();
    if (!demo || !containsEvent(*demo, popup.target)) {
        popup.target = nullptr;
        ImGui::CloseCurrentPopup();
    } else {
        drawNameField(editor, *popup.target);
        drawEffectCombo(editor, *demo, *popup.target);
        drawDeleteButton(session, editor, *demo);
    }
    ImGui::EndPopup();
}
