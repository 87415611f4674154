// The "New event" button and the event popup.
//
// The popup has one identity in the panel's window; which event it edits is
// kept here, picked by the row that was right-clicked, so rows with equal
// names (which share their handles on purpose) still open their own event.
// Names come from documents: they are shown verbatim, never used as labels,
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
#include "editor/EditorUndo.h"
#include "editor/EventActions.h"
#include "editor/UndoSteps.h"

namespace {

const char* const popupId = "Event";
const char* const noEffectName = "<none>";
std::string nameText;

Event* target = nullptr;
bool openRequested = false;

void showName(const std::string& name) {
    ImGui::TextUnformatted(name.data(), name.data() + name.size());
}

void drawNameField(Event& event) {
    // Outside an edit the field shows the name as it is now, which an undo
    // may have changed while the popup stayed open.
    if (ImGui::GetActiveID() != ImGui::GetID("Name") && nameText != event.name)
        nameText = event.name;
    if (!ImGui::InputText("Name", &nameText)) return;
    std::string before = std::move(event.name);
    event.name = nameText;
    recordEdit(fieldChange(event.name, std::move(before)), &event.name);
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

void chooseEffect(Event& event, Effect* effect) {
    Effect* before = event.effect;
    event.effect = effect;
    recordEdit(fieldChange(event.effect, before));
}

void drawEffectList(const Demo& demo, Event& event) {
    if (effectChoice(noEffectName, event.effect == nullptr)) chooseEffect(event, nullptr);
    for (size_t i = 0; i < demo.effects.size(); ++i) {
        Effect* effect = demo.effects[i];
        ImGui::PushID(int(i));
        if (effectChoice(effect->name, event.effect == effect)) chooseEffect(event, effect);
        ImGui::PopID();
    }
}

// The preview shows the effect the event plays, which may be one removed
// from the document's list and still played.
void drawEffectCombo(const Demo& demo, Event& event) {
    if (ImGui::BeginCombo("Effect", nullptr, ImGuiComboFlags_CustomPreview)) {
        drawEffectList(demo, event);
        ImGui::EndCombo();
    }
    if (ImGui::BeginComboPreview()) {
        showName(event.effect ? event.effect->name : std::string(noEffectName));
        ImGui::EndComboPreview();
    }
}

void drawDeleteButton(Session& session, Demo& demo) {
    if (!ImGui::Button("Delete event")) return;
    // Kept in its undo step, so an undo brings back the same event.
    if (containsEvent(demo, target))
        performEdit(session, std::make_unique<Removed<Event>>(demo.events, target));
    target = nullptr;
    ImGui::CloseCurrentPopup();
}

}  // namespace

void drawNewEventButton(Session& session, float currentBeat) {
    if (!ImGui::Button("New event") || !session.demo()) return;
    Event* event = addNewEvent(*session.demo(), currentBeat);
    recordEdit(std::make_unique<Added<Event>>(session.demo()->events, event));
}

void openEventPopup(Event* event) {
    target = event;
    nameText = event->name;
    openRequested = true;
}

void drawEventPopup(Session& session) {
    if (openRequested) ImGui::OpenPopup(popupId);
    openRequested = false;
    if (!ImGui::BeginPopup(popupId)) return;
    Demo* demo = session.demo();
    if (!demo || !containsEvent(*demo, target)) {
        target = nullptr;
        ImGui::CloseCurrentPopup();
    } else {
        drawNameField(*target);
        drawEffectCombo(*demo, *target);
        drawDeleteButton(session, *demo);
    }
    ImGui::EndPopup();
}

void resetEventPopup() {
    target = nullptr;
    openRequested = false;
}
