// The "New event" button and the event popup.
//
// The popup has one identity in the panel's window; which event it edits is
// kept in the editor. Names come from documents: they are shown verbatim,
// never used as labels, since a label hides whatever follows "##" and an
// empty one is refused. The name field edits a string that grows with its
// text, so a name of any length is shown and kept whole.
//
// Its lines keep their places whatever happens: the line under the beats
// shows either a hint or why a range was refused, and "Delete event" sits
// below a separator and a gap. The effect list opens over the lines below
// the combo, and a long one reaches down to "Delete event": a click that
// closes the list and its twin (a double click) must not delete, so the
// button takes no click until a double click's time has passed since the
// list last showed.
#include "editor/EventPopup.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <string>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Effect.h"
#include "document/Event.h"
#include "document/RunTiming.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "rules/EventActions.h"
#include "editor/UndoSteps.h"

namespace {

const char* const popupId = "Event";
const char* const noEffectName = "<none>";
const char* const beatFieldNames[2] = {"Start", "End"};
const float beatDragSpeed = 0.25f;
const float deleteGap = 12.0f;
const ImVec4 refusalColour(1.0f, 0.45f, 0.4f, 1.0f);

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
        editor.forDocument().eventPopup.effectListShownAt = ImGui::GetTime();
        drawEffectList(editor, demo, event);
        ImGui::EndCombo();
    }
    if (ImGui::BeginComboPreview()) {
        showName(event.effect ? event.effect->name : std::string(noEffectName));
        ImGui::EndComboPreview();
    }
}

// Changes the event's start (i = 0) or end (1) to beat when the range that
// makes is one; otherwise the event keeps its range and the reason is shown.
void changeBeat(Editor& editor, Event& event, int i, float beat) {
    float* const eventRange[2] = {&event.start, &event.end};
    if (beat == *eventRange[i]) return;
    float wanted[2] = {event.start, event.end};
    wanted[i] = beat;
    EventPopupState& popup = editor.forDocument().eventPopup;
    const std::string problem = eventRangeProblem(wanted[0], wanted[1]);
    if (!problem.empty()) {
        popup.refusal = "Not changed: " + problem + ".";
        return;
    }
    popup.refusal.clear();
    const float before[2] = {event.start, event.end};
    event.start = wanted[0];
    event.end = wanted[1];
    recordEdit(editor, std::make_unique<RangeChange>(event, before[0], before[1]),
               eventRange[i]);
}

// Field i (0 start, 1 end) shows the event's range as it is now (which an
// undo may have changed while the popup stayed open), except while it is
// being edited and in the frame that edit ends. A drag changes the event as
// the mouse moves; a typed number only once it is entered (Enter, or leaving
// the field), so the digits on the way (the 4 of 40) never land.
void drawBeatField(Editor& editor, Event& event, int i) {
    EventPopupState& popup = editor.forDocument().eventPopup;
    const ImGuiID id = ImGui::GetID(beatFieldNames[i]);
    if (ImGui::GetActiveID() != id && GImGui->ActiveIdPreviousFrame != id)
        popup.range[i] = i == 0 ? event.start : event.end;
    // A drag stops at the scale's ends; a number typed past them is refused.
    const bool changed = ImGui::DragFloat(beatFieldNames[i], &popup.range[i], beatDragSpeed,
                                          0.0f, timelineLastBeat, "%.2f");
    if ((changed && !ImGui::TempInputIsActive(id)) || ImGui::IsItemDeactivatedAfterEdit())
        changeBeat(editor, event, i, popup.range[i]);
}

void drawRefusalOrHint(const std::string& refusal) {
    if (refusal.empty()) {
        ImGui::TextDisabled("Drag a beat, or double-click it to type.");
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, refusalColour);
    ImGui::TextUnformatted(refusal.data(), refusal.data() + refusal.size());
    ImGui::PopStyleColor();
}

void drawDeleteButton(Session& session, Editor& editor, Demo& demo) {
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, deleteGap));
    EventPopupState& popup = editor.forDocument().eventPopup;
    const bool listJustShown =
        ImGui::GetTime() - popup.effectListShownAt < ImGui::GetIO().MouseDoubleClickTime;
    ImGui::BeginDisabled(listJustShown);
    const bool clicked = ImGui::Button("Delete event");
    ImGui::EndDisabled();
    if (!clicked) return;
    Event*& target = popup.target;
    // Kept in its undo step, so an undo brings back the same event.
    if (containsEvent(demo, target))
        performEdit(editor, session, std::make_unique<Removed<Event>>(demo.events, target));
    target = nullptr;
    ImGui::CloseCurrentPopup();
}

}  // namespace

void drawNewEventButton(Session& session, Editor& editor, float start) {
    if (!ImGui::Button("New event") || !session.demo()) return;
    Event* event = addNewEvent(*session.demo(), start, false);
    recordEdit(editor, std::make_unique<Added<Event>>(session.demo()->events, event));
}

void openEventPopup(Editor& editor, Event* event) {
    EventPopupState& popup = editor.forDocument().eventPopup;
    popup.target = event;
    popup.nameText = event->name;
    popup.refusal.clear();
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
        drawBeatField(editor, *popup.target, 0);
        drawBeatField(editor, *popup.target, 1);
        drawRefusalOrHint(popup.refusal);
        drawDeleteButton(session, editor, *demo);
    }
    ImGui::EndPopup();
}
