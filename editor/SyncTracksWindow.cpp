// The "Sync Tracks" window: three lines of fields above the rows.
//
//   [new name] Add track   (why the last action was refused)
//   Track [name] Rename  Remove track  Insert key
//   Key at beat [..] value [..] interpolation [..]  Delete key
//
// The lines stay in place whether or not a track or key is picked (their
// fields are then disabled), so the rows never jump. Names are checked by the
// document's own rules, which also say why one is refused. A new key takes
// the track's value at its beat and the interpolation of the segment it
// splits, so inserting a key into a straight segment keeps the curve as it
// was. The lanes show the beats the timeline shows (the editor's shared
// beat view), and a new key lands on the snap grid.
#include "editor/SyncTracksWindow.h"
#include <imgui.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include "app/Playback.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/SyncTrackRows.h"
#include "editor/TrackSteps.h"

namespace {

const float nameFieldWidth = 200.0f;
const float numberFieldWidth = 90.0f;
const ImVec4 refusalColour(1.0f, 0.45f, 0.4f, 1.0f);

void copyName(const std::string& name, char (&field)[SyncTracksState::nameFieldSize]) {
    std::snprintf(field, sizeof field, "%s", name.c_str());
}

// Drops a pick an undo, a redo or a removal left pointing at nothing.
void keepPicksValid(SyncTracksState& state, const Demo& demo) {
    if (state.track && demo.tracks.indexOf(state.track) == demo.tracks.size())
        state.track = nullptr;
    state.key = state.track && state.keyPicked ? state.track->keyAt(state.keyBeat)
                                               : SyncTrack::noKey;
    state.keyPicked = state.key != SyncTrack::noKey;
    // A name changes only by Rename or an undo, never while the field is
    // being typed into, so refilling it then loses nothing.
    const std::string name = state.track ? state.track->name() : std::string();
    if (state.track != state.renameShows || name != state.renameShowsName) {
        copyName(name, state.rename);
        state.renameShows = state.track;
        state.renameShowsName = name;
    }
}

void addTrack(Demo& demo, Editor& editor, SyncTracksState& state) {
    if (const char* problem = demo.tracks.nameProblem(state.newName)) {
        state.refusal = std::string("Cannot add \"") + state.newName + "\": " + problem;
        return;
    }
    SyncTrack* track =
        demo.tracks.insert(demo.tracks.size(), std::make_unique<SyncTrack>(state.newName));
    recordEdit(editor, std::make_unique<TrackAdded>(track));
    pickSyncKey(state, track, SyncTrack::noKey);
    state.newName[0] = '\0';
    state.refusal.clear();
}

void renameTrack(Demo& demo, Editor& editor, SyncTracksState& state) {
    SyncTrack& track = *state.track;
    if (track.name() == state.rename) return;
    if (const char* problem = demo.tracks.nameProblem(state.rename, &track)) {
        state.refusal = std::string("Cannot rename to \"") + state.rename + "\": " + problem;
        return;
    }
    std::string before = track.name();
    demo.tracks.rename(track, state.rename);
    recordEdit(editor, std::make_unique<TrackRenamed>(track, std::move(before)));
    state.refusal.clear();
}

void insertKey(Editor& editor, SyncTracksState& state, float beat) {
    if (!state.track) return;
    SyncTrack& track = *state.track;
    const size_t existing = track.keyAt(beat);
    if (existing != SyncTrack::noKey) {
        pickSyncKey(state, &track, existing);
        state.refusal = "A key already sits at this beat";
        return;
    }
    SyncKey key;
    key.beat = beat;
    key.value = track.valueAt(beat);
    const size_t segment = track.segmentAt(beat);
    if (segment != SyncTrack::noKey) key.interpolation = track.keys()[segment].interpolation;
    const size_t at = track.insertKey(key);
    if (at == SyncTrack::noKey) {
        state.refusal = "A key needs a finite beat";
        return;
    }
    recordEdit(editor, std::make_unique<KeyInserted>(track, key));
    pickSyncKey(state, &track, at);
}

void deleteKey(Session& session, Editor& editor, SyncTracksState& state) {
    if (!state.track || state.key == SyncTrack::noKey) return;
    performEdit(editor, session, std::make_unique<KeyRemoved>(*state.track, state.key));
    pickSyncKey(state, state.track, SyncTrack::noKey);
}

// A key inserted at the current beat lands on the snap grid (free with Alt).
float snappedInsert(const Editor& editor, float beat) {
    return snapBeat(beat, editor.timelineView.grid, {}, 0.0f, ImGui::GetIO().KeyAlt);
}

void drawAddLine(Demo& demo, Editor& editor, SyncTracksState& state) {
    ImGui::SetNextItemWidth(nameFieldWidth);
    const bool entered = ImGui::InputText("##new track", state.newName, sizeof state.newName,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("Add track") || entered) addTrack(demo, editor, state);
    if (state.refusal.empty()) return;
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, refusalColour);
    ImGui::TextUnformatted(state.refusal.c_str());
    ImGui::PopStyleColor();
}

void drawTrackLine(Session& session, Editor& editor, SyncTracksState& state, float beat) {
    ImGui::BeginDisabled(state.track == nullptr);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Track");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(nameFieldWidth);
    const bool entered = ImGui::InputText("##rename", state.rename, sizeof state.rename,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if ((ImGui::Button("Rename") || entered) && state.track)
        renameTrack(*session.demo(), editor, state);
    ImGui::SameLine();
    if (ImGui::Button("Remove track") && state.track) {
        performEdit(editor, session, std::make_unique<TrackRemoved>(state.track));
        pickSyncKey(state, nullptr, SyncTrack::noKey);
    }
    ImGui::SameLine();
    if (ImGui::Button("Insert key")) insertKey(editor, state, snappedInsert(editor, beat));
    ImGui::EndDisabled();
}

// One KeyChange per frame that changed the key; a drag or a burst of typing
// folds into one step through the merge key.
void recordKeyChange(Editor& editor, SyncTrack& track, size_t index, const SyncKey& before) {
    if (track.keys()[index] == before) return;
    recordEdit(editor, std::make_unique<KeyChange>(track, index, before), &track);
}

// A label before each field, as the other lines read.
void labelled(const char* label) {
    ImGui::SameLine();
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(numberFieldWidth);
}

void drawKeyFields(Editor& editor, SyncTracksState& state) {
    SyncTrack& track = *state.track;
    const size_t index = state.key;
    const SyncKey before = track.keys()[index];
    float beat = before.beat, value = before.value;
    int interpolation = int(before.interpolation);
    labelled("at beat");
    if (ImGui::DragFloat("##beat", &beat, 0.05f, 0.0f, 0.0f, "%.3f") &&
        !track.setKeyBeat(index, beat))
        state.refusal = "A key cannot reach or pass its neighbour's beat";
    labelled("value");
    if (ImGui::DragFloat("##value", &value, 0.01f, 0.0f, 0.0f, "%.3f"))
        track.setKeyValue(index, value);
    labelled("interpolation");
    const char* names[interpolationCount];
    for (int i = 0; i < interpolationCount; ++i) names[i] = interpolationName(Interpolation(i));
    if (ImGui::Combo("##interpolation", &interpolation, names, interpolationCount))
        track.setKeyInterpolation(index, Interpolation(interpolation));
    recordKeyChange(editor, track, index, before);
    state.keyBeat = track.keys()[index].beat;
}

// The same fields, disabled and showing nothing, so the line keeps its layout.
void drawEmptyKeyFields() {
    float zero = 0;
    int step = 0;
    const char* stepName = interpolationName(Interpolation::step);
    labelled("at beat");
    ImGui::DragFloat("##beat", &zero);
    labelled("value");
    ImGui::DragFloat("##value", &zero);
    labelled("interpolation");
    ImGui::Combo("##interpolation", &step, &stepName, 1);
}

void drawKeyLine(Session& session, Editor& editor, SyncTracksState& state) {
    const bool picked = state.track && state.key != SyncTrack::noKey;
    ImGui::BeginDisabled(!picked);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Key");
    if (picked)
        drawKeyFields(editor, state);
    else
        drawEmptyKeyFields();
    ImGui::SameLine();
    if (ImGui::Button("Delete key")) deleteKey(session, editor, state);
    ImGui::EndDisabled();
}

// Insert and Delete, only while this window (or its rows) has focus and no
// text field has the keyboard; once per press.
void handleKeys(Session& session, Editor& editor, SyncTracksState& state, float beat) {
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || textFieldHasKeyboard())
        return;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Insert), false))
        insertKey(editor, state, snappedInsert(editor, beat));
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false))
        deleteKey(session, editor, state);
    timelineViewKeys(editor.timelineView);
}

}  // namespace

void pickSyncKey(SyncTracksState& state, SyncTrack* track, size_t index) {
    state.track = track;
    state.keyPicked = track && index != SyncTrack::noKey;
    state.key = state.keyPicked ? index : SyncTrack::noKey;
    state.keyBeat = state.keyPicked ? track->keys()[index].beat : 0.0f;
    state.refusal.clear();
}

void drawSyncTracks(Session& session, Playback& playback, Editor& editor) {
    Demo* demo = session.demo();
    if (!demo) return;
    SyncTracksState& state = editor.forDocument().syncTracks;
    keepPicksValid(state, *demo);
    const float beat = playback.currentBeat;
    drawAddLine(*demo, editor, state);
    drawTrackLine(session, editor, state, beat);
    keepPicksValid(state, *demo);
    drawKeyLine(session, editor, state);
    handleKeys(session, editor, state, beat);
    keepPicksValid(state, *demo);
    drawSyncTrackRows(*demo, editor, state, beat);
}
