// The tempo row of the main window: two drag fields that take a typed
// number once entered and a drag as it moves, and the Tap button, which
// counts the moment it is pressed (a click lands on release, late by as long
// as the button is held).
#include "editor/TempoFields.h"
#include <imgui.h>
#include <imgui_internal.h>
#include <optional>
#include "rules/BeatView.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/UndoSteps.h"
#include "editor/WindowTable.h"

namespace {

// Enough taps for tapTempo's mean, and a bound on what a long run keeps.
constexpr size_t keptTaps = 16;

TempoFieldsState& fieldsOf(Editor& editor) { return editor.forDocument().tempoFields; }

// A drag field that shows shown unless it is being edited; true when its
// number should be taken.
bool numberField(const char* label, float& field, float shown, float speed, float min, float max,
                 const char* format, const char* tip) {
    const ImGuiID id = ImGui::GetID(label);
    if (ImGui::GetActiveID() != id && GImGui->ActiveIdPreviousFrame != id) field = shown;
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 5.0f);
    const bool changed = ImGui::DragFloat(label, &field, speed, min, max, format);
    const bool take =
        (changed && !ImGui::TempInputIsActive(id)) || ImGui::IsItemDeactivatedAfterEdit();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
    return take;
}

float rowWidth() {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float labels = ImGui::CalcTextSize("Tempo").x + ImGui::CalcTextSize("Beat 0 at").x +
                         ImGui::CalcTextSize("Tap").x;
    return ImGui::GetFontSize() * 10.0f + labels + style.FramePadding.x * 2.0f +
           style.ItemSpacing.x * 3.0f + style.ItemInnerSpacing.x * 2.0f;
}

}  // namespace

bool setDocumentTempo(Editor& editor, Demo& demo, const Tempo& tempo) {
    if (!validTempo(tempo) || demo.musicTempo() == tempo) return false;
    const std::optional<Tempo> before = demo.tempo;
    demo.tempo = tempo;
    recordEdit(editor, fieldChange(demo.tempo, before), &demo.tempo);
    return true;
}

void tapTempoAt(Editor& editor, Demo& demo, double seconds) {
    TempoFieldsState& state = fieldsOf(editor);
    std::vector<double>& taps = state.taps;
    if (!taps.empty() && !(seconds - taps.back() <= tapGapSeconds)) taps.clear();
    if (taps.empty()) state.tapStepOpen = false;
    taps.push_back(seconds);
    if (taps.size() > keptTaps) taps.erase(taps.begin());
    Tempo tempo = demo.musicTempo();
    tempo.beatsPerMinute = tapTempo(taps, tapGapSeconds);
    if (!validTempo(tempo)) return;
    DocumentEdits& edits = editor.forDocument().edits;
    if (state.tapStepOpen && edits.revision == state.tapRevision) {
        // The run's step holds the tempo from before the run; it now ends
        // at this one.
        demo.tempo = tempo;
        edits.edited = true;
        return;
    }
    state.tapStepOpen = setDocumentTempo(editor, demo, tempo);
    state.tapRevision = edits.revision;
}

void drawTempoFields(Editor& editor, Demo& demo) {
    TempoFieldsState& state = fieldsOf(editor);
    const Tempo tempo = demo.musicTempo();
    sameLineIfFits(rowWidth());
    if (numberField("Tempo", state.tempoField, tempo.beatsPerMinute, 0.05f, minTempo, maxTempo,
                    "%.2f",
                    "Beats per minute of the music; events and keys stay on their beats and "
                    "move with it"))
        setDocumentTempo(editor, demo, Tempo{state.tempoField, tempo.beatZeroSeconds});
    ImGui::SameLine();
    if (numberField("Beat 0 at", state.beatZeroField, tempo.beatZeroSeconds, 0.001f,
                    -maxBeatZeroSeconds, maxBeatZeroSeconds, "%.3f s",
                    "Seconds into the music where beat 0 falls"))
        setDocumentTempo(editor, demo, Tempo{tempo.beatsPerMinute, state.beatZeroField});
    ImGui::SameLine();
    ImGui::Button("Tap");
    // Counted when pressed, the moment the user hears the beat.
    if (ImGui::IsItemActivated()) tapTempoAt(editor, demo, ImGui::GetTime());
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Click on every beat of the music: the tempo follows the clicks");
}
