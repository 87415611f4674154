// The undo history without GL or GUI: every kind of editor edit recorded as
// the editor records it, then undone (the document reads as before, byte for
// byte as Save would write it, with the same objects in place) and redone
// (as after); the redo branch dropped by a new edit, the cap, edits spread
// over frames folded into one step, a replaced document clearing the history,
// steps holding only what changed, and what they hold counted in a memory
// budget that drops the oldest steps and gives way to the document.
#include <gtest/gtest.h>
#include <malloc.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "app/Session.h"
#include "document/Demo.h"
#include "document/MemoryBudget.h"
#include "document/Recovery.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "rules/EventActions.h"
#include "editor/TrackSteps.h"
#include "editor/UndoHistory.h"
#include "editor/UndoSteps.h"

namespace {

// The caller takes ownership of the raw pointer: a texture's constructor or its image.reset. The
// length comes from the string, so the buffer has no terminator counted in its size.
ByteBuffer* bytes(const std::string& text) {
    return new ByteBuffer(text.data(), uint32_t(text.size()));
}

// A texture that counts its destruction, to see who keeps it alive.
struct CountedTexture : Texture {
    // The counter belongs to the caller and is raised through this pointer, so a test can tell a
    // texture that merely left the document, which a step still owns, from one that is really
    // gone.
    CountedTexture(std::string name, int* destroyed)
        : Texture(std::move(name), bytes("image bytes")), destroyed_(destroyed) {}
    ~CountedTexture() override { ++*destroyed_; }
    int* destroyed_;
};

// A small document in which objects refer to each other more than once, so that a removal has
// several references to mend. The initialisers run in declaration order: demo comes before the
// pointers filled from it, and program, first and plasma before the effects and events that take
// them. The raw pointers own nothing; demo or an undo step does.
struct Fixture {
    // Large enough that no test here meets the limit unless it makes its own.
    MemoryBudget memory{size_t(1) << 30};
    Demo demo;
    int texturesDestroyed = 0;
    ShaderProgram* program = demo.shaders.push_back(
        new ShaderProgram("resources\\default.vert", "void main(){}", "resources\\a.frag",
                          "void main(){gl_FragColor=vec4(1);}"));
    Texture* first = demo.textures.push_back(new CountedTexture("first.png", &texturesDestroyed));
    Texture* second = demo.textures.push_back(new CountedTexture("second.png", &texturesDestroyed));
    Effect* plasma = demo.effects.push_back(new Effect("plasma", program, first, nullptr, false));
    Effect* blur = demo.effects.push_back(new Effect("blur", program, nullptr, plasma, true));
    Event* intro = demo.events.push_back(new Event("intro", plasma, 0.0f, 16.0f));
    Event* outro = demo.events.push_back(new Event("outro", blur, 16.0f, 32.0f));
    SyncTrack* fade = demo.tracks.insert(0, std::make_unique<SyncTrack>("fade"));

    Fixture() {
        // The two keys, at beats 8 and 16, are indexes 0 and 1 in the key cases below. Cases that
        // move the first key stay under beat 16 so that it keeps its index.
        fade->insertKey(SyncKey{8.0f, 0.0f, Interpolation::step});
        fade->insertKey(SyncKey{16.0f, 1.0f, Interpolation::step});
        // The constructor already put first in this list, so plasma ends with first, bare 7,
        // first. Deleting first has to take out two entries around one that stays, and undo has to
        // put each back on its own side.
        plasma->textureInputs.push_back(TextureInput::bare(7));
        plasma->textureInputs.push_back(TextureInput::of(first));
        blur->textureInputs.push_back(TextureInput::of(second));
        // With plasma already given to the constructor, the list becomes plasma, blur, plasma: an
        // effect taken twice, with blur's use of itself between as the entry that must not move.
        blur->effectInputs.push_back(blur);
        blur->effectInputs.push_back(plasma);
        demo.music = std::make_shared<ByteBuffer>("old track", 9);
    }
};

// Stands in for the editor and the playback: it counts what the history reports while performing,
// undoing or redoing. Tracks have no leaving call, so track cases leave the count at 0.
struct Observer : UndoObserver {
    int left = 0;
    int music = 0;
    int sources = 0;
    void leaving(Event&) override { ++left; }
    void leaving(Effect&) override { ++left; }
    void leaving(ShaderProgram&) override { ++left; }
    void leaving(Texture&) override { ++left; }
    void musicChanged() override { ++music; }
    void sourcesChanged(ShaderProgram&) override { ++sources; }
};

// Makes the edit first and records it afterwards, the order the history expects: the step is given
// the old value and finds the new one in the field. T is deduced from both field and value, so
// callers must pass exactly the field's type, hence the std::string and static_cast at some calls.
// Without a key, successive records stay separate steps; with the same key they fold until sealed.
template <typename T>
void setRecorded(UndoHistory& history, T& field, T value, const void* key = nullptr) {
    T before = field;
    field = std::move(value);
    history.record(fieldChange(field, std::move(before)), key);
}

// One frame of a timeline drag. The event's address is the folding key, so further frames on the
// same event join the open step, while a drag of another event starts a new one.
void drag(UndoHistory& history, Event& event, float delta) {
    const float start = event.start, end = event.end;
    event.start += delta;
    event.end += delta;
    history.record(std::make_unique<RangeChange>(event, start, end), &event);
}

// One frame of an edit of a track's key, recorded as the window records it.
void changeKey(UndoHistory& history, SyncTrack& track, size_t index,
               const std::function<void(SyncTrack&)>& change) {
    // Copied by value, since the change overwrites the key in place. The index must still name the
    // same key after the change, so a change must not carry the key past a neighbour.
    const SyncKey before = track.keys()[index];
    change(track);
    history.record(std::make_unique<KeyChange>(track, index, before), &track);
}

// The tracks by name and keys, in order: what an undo must bring back
// whether or not the file holds them.
std::vector<std::pair<std::string, std::vector<SyncKey>>> tracksOf(const Demo& demo) {
    // The keys are copied, so the result is a snapshot that later edits of the document leave
    // alone and that can be compared after an undo.
    std::vector<std::pair<std::string, std::vector<SyncKey>>> tracks;
    for (const SyncTrack* track : demo.tracks) tracks.emplace_back(track->name(), track->keys());
    return tracks;
}

using Edit = std::function<void(Fixture&, UndoHistory&, Observer&)>;
using Check = std::function<void(Fixture&)>;

// One row of the table below. Its edit has to leave exactly one step once sealed and has to alter
// the document's fingerprint, because the first test checks both. The second test runs the rows in
// order on a single Fixture, so an edit must also work on what the rows before it left behind.
struct Case {
    const char* what;
    Edit edit;
    // Runs after the first undo, before any redo, when the document's bytes have already been
    // compared.
    Check afterUndo;      // beyond the document's bytes: identities, what lives
    // Compared with the observer's count after the undo. An edit that itself takes an object out
    // restores the count before it returns, so that this number covers the undo alone.
    int leavesOnUndo = 0;  // objects the undo takes out of the document
};

// For rows where the comparison of fingerprints and tracks already says enough.
void none(Fixture&) {}

// The order matters to the test that runs the rows one after another. Later rows may edit objects
// that earlier rows removed, such as plasma's name after its removal; they are still alive because
// the earlier step owns them. Inserting a key before deleting one turns beats 8, 16 into 8, 12, 16
// and then 12, 16, so indexes 0 and 1 exist for the rows that follow.
const Case cases[] = {
    {"timeline drag over three frames",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The range goes from 0..16 to 12..28 in three records with one key and no seal between
         // them, so a single undo returns it to 0..16, not to the frame before.
         for (int frame = 0; frame < 3; ++frame) drag(h, *f.intro, 4.0f);
     },
     [](Fixture& f) {
         EXPECT_EQ(f.intro->start, 0.0f);
         EXPECT_EQ(f.intro->end, 16.0f);
     }},
    {"new event",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The event is already in the list when the step is made. Undoing takes it out again,
         // which is the one leaving this row expects.
         Event* event = addNewEvent(f.demo, 40.0f);
         h.record(std::make_unique<Added<Event>>(f.demo.events, event));
     },
     [](Fixture& f) { EXPECT_EQ(f.demo.events.size(), 2u); }, 1},
    {"event name typed over frames",
     [](Fixture& f, UndoHistory& h, Observer&) {
         for (const char* name : {"i", "in", "intro2"})
             setRecorded(h, f.intro->name, std::string(name), &f.intro->name);
     },
     none},
    {"event effect",
     [](Fixture& f, UndoHistory& h, Observer&) { setRecorded(h, f.intro->effect, f.blur); },
     [](Fixture& f) { EXPECT_EQ(f.intro->effect, f.plasma); }},
    {"delete event",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         const int left = o.left;
         // perform both carries out the removal and keeps the step, unlike record, which is told
         // of an edit already made. That is why it needs the document and the observer.
         h.perform(std::make_unique<Removed<Event>>(f.demo.events, f.intro), f.demo, o);
         EXPECT_EQ(o.left, left + 1);
         // The removal has reported its leaving; the count is put back so that the shared check
         // after the undo sees only what the undo reports.
         o.left = left;
     },
     [](Fixture& f) { EXPECT_EQ(f.demo.events[0], f.intro) << "the same event, in its place"; }},
    {"new effect",
     [](Fixture& f, UndoHistory& h, Observer&) {
         Effect* effect = f.demo.effects.push_back(new Effect("new", nullptr, 0, nullptr, false));
         h.record(std::make_unique<Added<Effect>>(f.demo.effects, effect));
     },
     [](Fixture& f) { EXPECT_EQ(f.demo.effects.size(), 2u); }, 1},
    {"remove an effect that an event plays and another effect takes twice",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         const int left = o.left;
         // One step covers the effect and the references to it: the event that plays it is cleared
         // and blur's two inputs become empty. Splitting these would let an undo stop halfway,
         // with the effect back but nothing using it.
         h.perform(std::make_unique<EffectRemoval>(f.demo, *f.plasma), f.demo, o);
         EXPECT_EQ(o.left, left + 1);
         o.left = left;
         const auto& effects = f.demo.effects;
         EXPECT_EQ(std::find(effects.begin(), effects.end(), f.plasma), effects.end());
         for (const Event* event : f.demo.events)
             EXPECT_NE(event->effect, f.plasma) << "nothing plays what Save would drop";
         for (const Effect* effect : effects)
             EXPECT_EQ(std::count(effect->effectInputs.begin(), effect->effectInputs.end(),
                                  f.plasma),
                       0);
         // The list keeps its length: plasma, blur, plasma becomes null, blur, null. Erasing the
         // entries instead would move blur from the second place to the first.
         EXPECT_EQ(f.blur->effectInputs, (std::list<Effect*>{nullptr, f.blur, nullptr}))
             << "none entries, as the file reads back: the other inputs keep their units";
     },
     [](Fixture& f) {
         EXPECT_EQ(f.demo.effects[0], f.plasma);
         EXPECT_EQ(f.intro->effect, f.plasma);
         EXPECT_EQ(f.blur->effectInputs, (std::list<Effect*>{f.plasma, f.blur, f.plasma}))
             << "each entry back in its place";
     }},
    {"effect name",
     [](Fixture& f, UndoHistory& h, Observer&) {
         setRecorded(h, f.plasma->name, std::string("glow"), &f.plasma->name);
     },
     none},
    {"effect shader",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The cast gives the null pointer the field's type, without which the template could not
         // deduce one T for both arguments.
         setRecorded(h, f.plasma->shader, static_cast<ShaderProgram*>(nullptr));
     },
     [](Fixture& f) { EXPECT_EQ(f.plasma->shader, f.program); }},
    {"effect feedback",
     [](Fixture& f, UndoHistory& h, Observer&) { setRecorded(h, f.plasma->feedback, true); },
     none},
    {"texture input removed",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The list is edited as a copy and set whole, so the step restores the old order without
         // having to know which entries went. remove takes out both entries of first and leaves
         // bare 7.
         auto inputs = f.plasma->textureInputs;
         inputs.remove(TextureInput::of(f.first));
         setRecorded(h, f.plasma->textureInputs, inputs);
     },
     none},
    {"effect input added",
     [](Fixture& f, UndoHistory& h, Observer&) {
         auto inputs = f.plasma->effectInputs;
         inputs.push_back(f.blur);
         setRecorded(h, f.plasma->effectInputs, inputs);
     },
     none},
    {"load image",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The document owns the texture while it is loaded. On undo the step takes it over
         // instead of destroying it, which the counter checks, since a redo must bring back the
         // same object.
         Texture* texture = f.demo.textures.push_back(
             new CountedTexture("third.png", &f.texturesDestroyed));
         h.record(std::make_unique<Added<Texture>>(f.demo.textures, texture));
     },
     [](Fixture& f) { EXPECT_EQ(f.texturesDestroyed, 0) << "kept by the step for a redo"; },
     1},
    {"delete texture used twice by one effect",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         const int left = o.left;
         h.perform(std::make_unique<TextureDeletion>(f.demo, *f.first), f.demo, o);
         EXPECT_EQ(o.left, left + 1);
         o.left = left;
         EXPECT_EQ(f.demo.textures[0], f.second);
         // Unlike effect inputs, texture inputs are erased and not blanked: first, bare 7, first
         // shrinks to bare 7. The step therefore has to remember positions, which the check after
         // the undo compares in order.
         EXPECT_EQ(f.plasma->textureInputs, std::list<TextureInput>{TextureInput::bare(7)})
             << "both inputs of first go";
     },
     [](Fixture& f) {
         EXPECT_EQ(f.texturesDestroyed, 0);
         EXPECT_EQ(f.demo.textures[0], f.first);
         const std::list<TextureInput> inputs = {TextureInput::of(f.first),
                                                 TextureInput::bare(7),
                                                 TextureInput::of(f.first)};
         EXPECT_EQ(f.plasma->textureInputs, inputs);
     }},
    {"new shader program",
     [](Fixture& f, UndoHistory& h, Observer&) {
         ShaderProgram* program = f.demo.shaders.push_back(new ShaderProgram(
             "resources\\default.vert", "", "resources\\untitled.frag", ""));
         h.record(std::make_unique<Added<ShaderProgram>>(f.demo.shaders, program));
     },
     none, 1},
    {"shader file name",
     [](Fixture& f, UndoHistory& h, Observer&) {
         setRecorded(h, f.program->fragmentPath, std::string("resources\\b.frag"));
     },
     none},
    {"shader sources replaced (Load, ShaderToy header)",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         std::string vertex = f.program->vertexSource, fragment = f.program->fragmentSource;
         f.program->vertexSource = "// reloaded\n" + vertex;
         f.program->fragmentSource = "// header\n" + fragment;
         // Made once the program holds the new texts, and given the old pair. Both sources belong
         // to one step, so one undo restores the vertex and the fragment text together.
         h.record(std::make_unique<SourceChange>(*f.program, vertex, fragment));
         o.sources = 0;
     },
     [](Fixture& f) { EXPECT_EQ(f.program->vertexSource, "void main(){}"); }},
    {"shader text typed over frames, the field's own undo among them",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         // The third text equals the first, as when the text field undoes a letter by itself. It
         // is still an edit relative to the original source, so the four frames stay one step, and
         // undoing goes past them all to the original.
         for (const char* typed : {"// a", "// ab", "// a", "// ac"}) {
             std::string before = f.program->fragmentSource;
             f.program->fragmentSource = typed;
             h.record(std::make_unique<SourceChange>(*f.program, f.program->vertexSource,
                                                     std::move(before)),
                      f.program);
         }
         o.sources = 0;
     },
     [](Fixture& f) {
         EXPECT_EQ(f.program->fragmentSource, "void main(){gl_FragColor=vec4(1);}");
     }},
    {"music import",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         // Holding the old pointer keeps the old track alive when the document's pointer is
         // replaced. Undo can then hand back that very buffer, and the shared test compares the
         // pointers, not the contents.
         std::shared_ptr<ByteBuffer> before = f.demo.music;
         f.demo.music = std::make_shared<ByteBuffer>("new track!", 10);
         h.record(std::make_unique<MusicChange>(f.demo, before));
         EXPECT_EQ(o.music, 0) << "the import itself starts the track";
     },
     none},
    {"add track",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // Index 1 puts the new track after fade, so an undo that took out the wrong position
         // would show in the comparison of track order.
         SyncTrack* track = f.demo.tracks.insert(1, std::make_unique<SyncTrack>("zoom"));
         h.record(std::make_unique<TrackAdded>(track));
     },
     [](Fixture& f) { EXPECT_EQ(f.demo.tracks.find("zoom"), nullptr); }},
    {"remove track",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         h.perform(std::make_unique<TrackRemoved>(f.fade), f.demo, o);
         EXPECT_EQ(f.demo.tracks.find("fade"), nullptr);
     },
     [](Fixture& f) { EXPECT_EQ(f.demo.tracks[0], f.fade) << "the same track, back"; }},
    {"rename track",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The renaming goes through the list of tracks, which is also searched by name; the undo
         // has to make the old name findable again and not merely change the text. The step is
         // given the old name after the change.
         f.demo.tracks.rename(*f.fade, "dim");
         h.record(std::make_unique<TrackRenamed>(*f.fade, "fade"));
     },
     [](Fixture& f) { EXPECT_EQ(f.demo.tracks.find("fade"), f.fade); }},
    {"insert key",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // Beat 12 falls between the keys at 8 and 16, so the key lands in the middle and undo
         // must remove that one, not the last.
         const SyncKey key{12.0f, 0.5f, Interpolation::linear};
         f.fade->insertKey(key);
         h.record(std::make_unique<KeyInserted>(*f.fade, key));
     },
     [](Fixture& f) { EXPECT_EQ(f.fade->keyAt(12.0f), SyncTrack::noKey); }},
    {"delete key",
     [](Fixture& f, UndoHistory& h, Observer& o) {
         h.perform(std::make_unique<KeyRemoved>(*f.fade, 0), f.demo, o);
         EXPECT_EQ(f.fade->keyAt(8.0f), SyncTrack::noKey);
     },
     none},
    {"key dragged along the beats over three frames",
     [](Fixture& f, UndoHistory& h, Observer&) {
         // The beats stay under the next key's 16, so the dragged key remains index 0 in each
         // frame and the three records fold into one step back to beat 8.
         for (float beat : {9.0f, 12.0f, 15.5f})
             changeKey(h, *f.fade, 0, [beat](SyncTrack& t) { t.setKeyBeat(0, beat); });
     },
     [](Fixture& f) { EXPECT_EQ(f.fade->keys()[0].beat, 8.0f); }},
    {"key value typed over frames",
     [](Fixture& f, UndoHistory& h, Observer&) {
         for (float value : {0.2f, 0.25f, 0.75f})
             changeKey(h, *f.fade, 1, [value](SyncTrack& t) { t.setKeyValue(1, value); });
     },
     none},
    {"key interpolation",
     [](Fixture& f, UndoHistory& h, Observer&) {
         changeKey(h, *f.fade, 0,
                   [](SyncTrack& t) { t.setKeyInterpolation(0, Interpolation::smooth); });
     },
     none},
};

// Gives each row a fresh document and takes it through edit, undo, redo and undo again. The
// fingerprint stands for what Save writes; the tracks are compared separately because the file
// need not hold them.
TEST(UndoHistory, EachKindOfEditIsUndoneAndRedone) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        UndoHistory history(f.memory);
        Observer observer;
        const DocumentFingerprint before = fingerprintDocument(f.demo);
        const auto tracksBefore = tracksOf(f.demo);
        // A second reference to the buffer, taken before the edit, so that the check after the
        // undo can recognise the same object by its address.
        const std::shared_ptr<ByteBuffer> music = f.demo.music;
        c.edit(f, history, observer);
        // Closes the step as the end of a drag or of typing would. Without it the step could still
        // be open for folding when it is counted.
        history.seal();
        const DocumentFingerprint after = fingerprintDocument(f.demo);
        const auto tracksAfter = tracksOf(f.demo);
        EXPECT_NE(after, before) << "the edit changes what Save writes";
        EXPECT_EQ(history.undoCount(), 1u) << "one step per edit";

        ASSERT_TRUE(history.undo(f.demo, observer));
        EXPECT_EQ(fingerprintDocument(f.demo), before);
        EXPECT_EQ(tracksOf(f.demo), tracksBefore);
        EXPECT_EQ(observer.left, c.leavesOnUndo);
        EXPECT_EQ(f.demo.music, music) << "the same track, shared, not a copy";
        c.afterUndo(f);
        EXPECT_FALSE(history.undo(f.demo, observer)) << "nothing older";

        ASSERT_TRUE(history.redo(f.demo, observer));
        EXPECT_EQ(fingerprintDocument(f.demo), after);
        EXPECT_EQ(tracksOf(f.demo), tracksAfter);
        EXPECT_FALSE(history.redo(f.demo, observer)) << "nothing newer";
        // A redo has to leave a step that can be undone again, with its old and new values
        // exchanged correctly a second time.
        ASSERT_TRUE(history.undo(f.demo, observer)) << "and once more";
        EXPECT_EQ(fingerprintDocument(f.demo), before);
    }
}

TEST(UndoHistory, MusicAndSourceStepsTellThePlaybackAndTheProgram) {
    Fixture f;
    UndoHistory history(f.memory);
    Observer observer;
    std::shared_ptr<ByteBuffer> old = f.demo.music;
    f.demo.music = std::make_shared<ByteBuffer>("new", 3);
    history.record(std::make_unique<MusicChange>(f.demo, old));
    const std::string fragment = f.program->fragmentSource;
    f.program->fragmentSource += "// edited";
    history.record(std::make_unique<SourceChange>(*f.program, f.program->vertexSource, fragment));
    // Undoing two steps and then redoing them reports each kind once per direction, so both counts
    // end at 2. Recording takes no observer and adds nothing to them.
    while (history.undo(f.demo, observer)) {
    }
    while (history.redo(f.demo, observer)) {
    }
    EXPECT_EQ(observer.music, 2);
    EXPECT_EQ(observer.sources, 2);
}

TEST(UndoHistory, SeveralEditsUndoInReverseOrderAndRedoForward) {
    Fixture f;
    UndoHistory history(f.memory);
    Observer observer;
    // states[i] is the document after i edits, with the untouched document at 0, so there is one
    // more state than there are rows. Undoing edit i must give states[i - 1].
    std::vector<DocumentFingerprint> states{fingerprintDocument(f.demo)};
    for (const Case& c : cases) {
        c.edit(f, history, observer);
        // Keeps neighbouring rows from folding into each other, which would leave fewer steps than
        // the count expected below.
        history.seal();
        states.push_back(fingerprintDocument(f.demo));
    }
    // This also needs the history's cap to be no smaller than the table; past that, the oldest
    // steps would be dropped and the count would fall short.
    ASSERT_EQ(history.undoCount(), std::size(cases));
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.undo(f.demo, observer));
        EXPECT_EQ(fingerprintDocument(f.demo), states[i - 1]) << "undoing " << cases[i - 1].what;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.redo(f.demo, observer));
        EXPECT_EQ(fingerprintDocument(f.demo), states[i]) << "redoing " << cases[i - 1].what;
    }
}

TEST(UndoHistory, ANewEditAfterUndoDropsTheRedoBranchAndWhatItHeld) {
    Fixture f;
    UndoHistory history(f.memory);
    Observer observer;
    // The load is the older of two steps and the renaming the newer. Undoing both leaves the
    // texture owned by the redo branch alone, so its destruction shows when that branch is
    // dropped.
    Texture* third =
        f.demo.textures.push_back(new CountedTexture("third.png", &f.texturesDestroyed));
    history.record(std::make_unique<Added<Texture>>(f.demo.textures, third));
    setRecorded(history, f.intro->name, std::string("renamed"));
    history.undo(f.demo, observer);
    history.undo(f.demo, observer);
    EXPECT_EQ(f.texturesDestroyed, 0) << "the undone load keeps its texture for a redo";
    ASSERT_EQ(history.redoCount(), 2u);

    setRecorded(history, f.outro->name, std::string("other"));
    EXPECT_EQ(history.redoCount(), 0u);
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(f.texturesDestroyed, 1) << "no redo can bring it back now";
    EXPECT_FALSE(history.redo(f.demo, observer));
    EXPECT_EQ(f.intro->name, "intro");
}

TEST(UndoHistory, KeepsTheLatestHundredSteps) {
    Fixture f;
    UndoHistory history(f.memory);
    Observer observer;
    // No key is given, so the 150 changes of one field stay 150 steps without a seal between them,
    // and each sets a different value so that none is an edit without effect.
    for (int i = 1; i <= 150; ++i) setRecorded(history, f.intro->end, 16.0f + float(i));
    EXPECT_EQ(history.undoCount(), UndoHistory::capacity);
    ASSERT_GE(UndoHistory::capacity, 100u);
    size_t undone = 0;
    while (history.undo(f.demo, observer)) ++undone;
    EXPECT_EQ(undone, UndoHistory::capacity);
    // With a cap of 100, for example, the steps to 17 up to 66 are gone, and undoing the rest
    // stops at 66 instead of the original 16.
    EXPECT_EQ(f.intro->end, 16.0f + float(150 - UndoHistory::capacity)) << "the oldest steps went";
}

TEST(UndoHistory, ADeletedTextureDiesWithItsStepWhenTheCapDropsIt) {
    Fixture f;
    UndoHistory history(f.memory);
    Observer observer;
    history.perform(std::make_unique<TextureDeletion>(f.demo, *f.first), f.demo, observer);
    EXPECT_EQ(f.texturesDestroyed, 0);
    // Exactly as many steps as the cap: the last one pushes out the deletion, which is the oldest,
    // and with it the texture that only that step still owned.
    for (size_t i = 0; i < UndoHistory::capacity; ++i)
        setRecorded(history, f.intro->end, 17.0f + float(i));
    EXPECT_EQ(f.texturesDestroyed, 1);
}

TEST(UndoHistory, EditsSpreadOverFramesFoldUntilSealed) {
    Fixture f;
    UndoHistory history(f.memory);
    Observer observer;
    // The intro's start goes 0, 4, 8 in the first step and 8 to 12 in the second; the outro's goes
    // 16 to 17 in the third. The first undo below returns the outro to 16 and the next returns the
    // intro to 8.
    drag(history, *f.intro, 4.0f);
    drag(history, *f.intro, 4.0f);
    history.seal();  // the mouse was released: the next drag is a step of its own
    drag(history, *f.intro, 4.0f);
    drag(history, *f.outro, 1.0f);  // another event: another step, even while open
    EXPECT_EQ(history.undoCount(), 3u);

    history.seal();
    drag(history, *f.intro, 4.0f);
    // The folded range ends where it began, at 12. Keeping such a step would give the user an undo
    // that visibly does nothing.
    drag(history, *f.intro, -4.0f);  // dragged back where it was
    history.seal();
    EXPECT_EQ(history.undoCount(), 3u) << "a drag that changed nothing leaves no step";

    history.undo(f.demo, observer);
    history.undo(f.demo, observer);
    EXPECT_EQ(f.intro->start, 8.0f) << "the second drag undone alone";
    EXPECT_EQ(f.outro->start, 16.0f);
}

// The history and the picks belong to the document: a replacement drops
// them all at once, whichever window made them.
TEST(UndoHistory, ReplacingTheSessionsDocumentClearsWhatTheEditorHeldOfIt) {
    Session session;
    Editor editor(session);
    LoadedDocument first;
    first.demo = std::make_unique<Demo>();
    session.replace(std::move(first));
    Demo& demo = *session.demo();
    Event* event = addNewEvent(demo, 0.0f);
    recordEdit(editor, std::make_unique<Added<Event>>(demo.events, event));
    Effect* effect = demo.effects.push_back(new Effect("e", nullptr, nullptr, nullptr, false));
    recordEdit(editor, std::make_unique<Added<Effect>>(demo.effects, effect));
    Observer observer;
    // Undoing the newer of the two steps puts something on both sides of the history, so the
    // replacement has an undo and a redo branch to clear. The effect stays alive in the redo
    // branch and can still be picked below.
    editor.forDocument().edits.history.undo(demo, observer);
    openEventPopup(editor, event);
    editor.forDocument().effectManager.selected = effect;
    EditorDocumentState& held = editor.forDocument();
    ASSERT_EQ(held.edits.history.undoCount(), 1u);
    ASSERT_EQ(held.edits.history.redoCount(), 1u);

    LoadedDocument second;
    second.demo = std::make_unique<Demo>();
    session.replace(std::move(second));
    // The state is asked for again after the replacement instead of reading on through the earlier
    // reference, which belonged to the document that went.
    const EditorDocumentState& now = editor.forDocument();
    EXPECT_EQ(now.edits.history.undoCount(), 0u);
    EXPECT_EQ(now.edits.history.redoCount(), 0u);
    // A target or a selection carried over would point at an object of the replaced document.
    EXPECT_EQ(now.eventPopup.target, nullptr);
    EXPECT_EQ(now.effectManager.selected, nullptr);
}

// An editor that has gone no longer hears the session.
TEST(UndoHistory, AnEditorStopsFollowingTheSessionWhenItGoes) {
    Session session;
    { Editor gone(session); }
    // Made after another editor has come and gone on the same session. The replacement must reach
    // this one and not call into the destroyed one, and recording afterwards must still work.
    Editor editor(session);
    LoadedDocument document;
    document.demo = std::make_unique<Demo>();
    session.replace(std::move(document));
    Event* event = addNewEvent(*session.demo(), 0.0f);
    recordEdit(editor, std::make_unique<Added<Event>>(session.demo()->events, event));
    EXPECT_EQ(editor.forDocument().edits.history.undoCount(), 1u);
}

// A step holds what its edit changed: dragging an event of a document that
// holds a large image allocates a few bytes per step, never the image.
TEST(UndoHistory, StepsCostWhatTheyChangedNotTheDocument) {
    Fixture f;
    const std::string image(8 << 20, 'x');
    f.demo.textures.push_back(new Texture("large.png", bytes(image)));
    UndoHistory history(f.memory);
    // Both figures are needed: glibc serves large blocks such as the image by mapping them
    // separately, and these appear in hblkhd, while ordinary blocks appear in uordblks.
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    for (int i = 0; i < 20; ++i) {
        drag(history, *f.intro, 1.0f);
        // Sealing after each frame prevents folding, so there really are 20 steps to weigh.
        history.seal();
    }
    const size_t grown = mallinfo2().uordblks + mallinfo2().hblkhd - before;
    EXPECT_EQ(history.undoCount(), 20u);
    // 64 KB for 20 steps leaves about 3 KB each. A single copy of the 8 MB image would exceed the
    // limit 128 times over.
    EXPECT_LT(grown, size_t(64 << 10)) << "20 steps of a drag, 8 MB image in the document";
}

// -- what the steps hold, in a memory budget --------------------------------

// Bytes a step holding a texture with an image of image bytes may count: the
// image and the name's storage.
bool holdsAbout(size_t held, size_t image) { return held >= image && held < image + 64; }

// Appends a texture to the document and then swaps its small default image for one of exactly the
// size asked, so a test can predict what a step holding it counts. The document owns it; the
// pointer returned is for reference.
Texture* imageOf(Fixture& f, size_t size) {
    Texture* texture =
        f.demo.textures.push_back(new CountedTexture("image.bmp", &f.texturesDestroyed));
    texture->image.reset(bytes(std::string(size, 'p')));
    return texture;
}

// The observer is a throwaway, since the budget tests look at bytes and destructions and not at
// what is reported.
void deleteTexture(Fixture& f, UndoHistory& history, Texture* texture) {
    Observer observer;
    history.perform(std::make_unique<TextureDeletion>(f.demo, *texture), f.demo, observer);
}

TEST(UndoHistoryBudget, EachStepCountsWhatTheDocumentNoLongerHolds) {
    struct HeldCase {
        const char* what;
        Edit edit;
        // The weight of a step changes sides: a deletion holds the image until it is undone, a
        // load holds it only once undone. After a redo the first figure must hold again.
        size_t afterEdit, afterUndo;  // at least, and less than 64 more
    };
    const HeldCase cases[] = {
        {"delete texture", [](Fixture& f, UndoHistory& h,
                              Observer&) { deleteTexture(f, h, imageOf(f, 5000)); },
         5000, 0},
        {"load image",
         [](Fixture& f, UndoHistory& h, Observer&) {
             h.record(std::make_unique<Added<Texture>>(f.demo.textures, imageOf(f, 7000)));
         },
         0, 7000},
        {"music import",
         [](Fixture& f, UndoHistory& h, Observer&) {
             std::shared_ptr<ByteBuffer> before = f.demo.music;  // 9 bytes
             // The old track of 9 bytes passes to the step and the new one of 3000 stays with the
             // document; the undo exchanges them, and the count goes from 9 to 3000.
             f.demo.music = std::make_shared<ByteBuffer>(std::string(3000, 'm').data(), 3000);
             h.record(std::make_unique<MusicChange>(f.demo, before));
         },
         9, 3000},
        {"shader sources replaced",
         [](Fixture& f, UndoHistory& h, Observer&) {
             std::string vertex = f.program->vertexSource, fragment = f.program->fragmentSource;
             // The replaced sources are 13 and 34 characters, so what the step holds after the
             // edit stays inside the 64 bytes of slack and the row can expect 0. The undo takes
             // the 4000 characters out of the program and into the step.
             f.program->fragmentSource = std::string(4000, '/');
             h.record(std::make_unique<SourceChange>(*f.program, vertex, fragment));
         },
         0, 4000},
        {"new shader program",
         [](Fixture& f, UndoHistory& h, Observer&) {
             ShaderProgram* program = f.demo.shaders.push_back(new ShaderProgram(
                 "resources\\default.vert", "", "resources\\big.frag", std::string(6000, ' ')));
             h.record(std::make_unique<Added<ShaderProgram>>(f.demo.shaders, program));
         },
         0, 6000},
        {"remove a track of 500 keys",
         [](Fixture& f, UndoHistory& h, Observer& o) {
             std::vector<SyncKey> keys(500);
             // Gives the 500 keys distinct, rising beats, the order a track keeps them in.
             for (size_t i = 0; i < keys.size(); ++i) keys[i].beat = float(i);
             f.fade->setKeys(std::move(keys));
             h.perform(std::make_unique<TrackRemoved>(f.fade), f.demo, o);
         },
         500 * sizeof(SyncKey), 0},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // A budget of its own, used by nothing but this history, so its use must equal the
        // history's count exactly. It is large enough that no row loses its step.
        MemoryBudget budget(1 << 20);
        UndoHistory history(budget);
        Observer observer;
        c.edit(f, history, observer);
        EXPECT_TRUE(holdsAbout(history.heldBytes(), c.afterEdit)) << history.heldBytes();
        EXPECT_EQ(budget.used(), history.heldBytes());
        ASSERT_TRUE(history.undo(f.demo, observer));
        EXPECT_TRUE(holdsAbout(history.heldBytes(), c.afterUndo)) << history.heldBytes();
        EXPECT_EQ(budget.used(), history.heldBytes());
        ASSERT_TRUE(history.redo(f.demo, observer));
        EXPECT_TRUE(holdsAbout(history.heldBytes(), c.afterEdit)) << history.heldBytes();
    }
}

TEST(UndoHistoryBudget, TheOldestStepsGoWhenTheyNoLongerFit) {
    struct CapCase {
        const char* what;
        size_t documentUse;          // reserved before, by the document
        std::vector<size_t> images;  // deleted in this order
        size_t kept;                 // the newest steps still undoable
    };
    // The limit is 1192 bytes. Three images of 300 fit, a fourth would need at least 1200. With
    // 600 taken by the document, 592 remain, which is room for one. For the last row, 700 and two
    // of 200 make 1100, and a third 200 would make 1300, so the two oldest steps go.
    const CapCase cases[] = {
        {"all fit", 0, {300, 300, 300}, 3},
        {"the oldest go first", 0, {300, 300, 300, 300, 300}, 3},
        {"the document's own use leaves less room", 600, {300, 300, 300}, 1},
        {"a step larger than the budget goes with everything older", 0, {300, 300, 2000}, 0},
        {"a large step makes room by dropping several small ones", 0, {200, 200, 200, 200, 700},
         3},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Allows 1000 bytes of images and up to 64 bytes of extra storage for each of three steps.
        MemoryBudget budget(1000 + 64 * 3);
        ASSERT_TRUE(budget.reserve(c.documentUse));
        UndoHistory history(budget);
        // Textures whose steps were dropped are destroyed, so their pointers here are dead. The
        // loop below goes back from the end over the kept steps and compares addresses without
        // reading through them.
        std::vector<Texture*> deleted;
        for (size_t size : c.images) {
            deleted.push_back(imageOf(f, size));
            deleteTexture(f, history, deleted.back());
        }
        EXPECT_EQ(history.undoCount(), c.kept);
        EXPECT_EQ(f.texturesDestroyed, int(c.images.size() - c.kept)) << "dropped with their steps";
        EXPECT_EQ(budget.used(), c.documentUse + history.heldBytes());
        EXPECT_LE(budget.used(), budget.limit());

        Observer observer;
        for (size_t i = 0; i < c.kept; ++i) {
            ASSERT_TRUE(history.undo(f.demo, observer));
            // Each texture stood at index 2, after the fixture's two, because the one before it
            // was already deleted. Each undo therefore inserts at 2 and moves the one restored
            // before it to 3.
            EXPECT_EQ(f.demo.textures[2], deleted[deleted.size() - 1 - i])
                << "newest first, back where each stood";
        }
        EXPECT_FALSE(history.undo(f.demo, observer)) << "undo stops where the steps went";
        EXPECT_EQ(budget.used(), c.documentUse) << "what came back is the document's again";
    }
}

TEST(UndoHistoryBudget, TheBudgetComesBackWhenStepsAreDroppedOrCleared) {
    Fixture f;
    MemoryBudget budget(1 << 20);
    UndoHistory history(budget);
    Observer observer;
    // Three images of 1000 are held; undoing two deletions hands two images back to the document
    // and leaves one counted.
    for (int i = 0; i < 3; ++i) deleteTexture(f, history, imageOf(f, 1000));
    history.undo(f.demo, observer);
    history.undo(f.demo, observer);
    EXPECT_TRUE(holdsAbout(budget.used(), 1000)) << "the two undone deletions hold nothing";

    Texture* loaded = imageOf(f, 2000);
    // Recording the load drops the two undone deletions. Undoing it then adds its 2000 bytes to
    // the 1000 of the first deletion, giving 3000.
    history.record(std::make_unique<Added<Texture>>(f.demo.textures, loaded));
    history.undo(f.demo, observer);
    EXPECT_TRUE(holdsAbout(budget.used(), 3000)) << "the undone load holds its image";
    setRecorded(history, f.intro->name, std::string("renamed"));
    EXPECT_TRUE(holdsAbout(budget.used(), 1000)) << "the redo branch went, and its image";

    history.clear();
    EXPECT_EQ(budget.used(), 0u);
    deleteTexture(f, history, imageOf(f, 500));
    {
        // An empty history on the same budget that ends at once. It may give back only what it
        // reserved itself, which is nothing.
        UndoHistory other(budget);
    }
    EXPECT_TRUE(holdsAbout(budget.used(), 500)) << "another history leaves this one's count";

    UndoHistory moved(std::move(history));
    EXPECT_TRUE(holdsAbout(budget.used(), 500)) << "the count moves with the steps";
    // The history moved from must be empty and still usable, since it is assigned to next. If it
    // kept its count, the bytes would be given back twice.
    EXPECT_EQ(history.undoCount(), 0u);
    history = std::move(moved);
    ASSERT_EQ(history.undoCount(), 1u);
    EXPECT_TRUE(holdsAbout(budget.used(), 500));
    EXPECT_TRUE(history.undo(f.demo, observer));
    EXPECT_EQ(budget.used(), 0u);
}

// Measures the whole process, including the allocator's rounding and the test's own strings, so
// callers compare two readings and allow some margin.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What the heap grows by is what the budget counts: repeated reloads of a
// large source (and renames, the other kind of replaced value) keep one copy
// of each old value, never a second copy of what the document holds.
TEST(UndoHistoryBudget, ReplacedValuesHoldWhatTheyCount) {
    const size_t source = 1 << 20;
    const struct {
        const char* what;
        std::function<void(Fixture&, UndoHistory&, int)> edit;
    } cases[] = {
        {"shader file reloaded",
         [source](Fixture& f, UndoHistory& h, int i) {
             std::string vertex = f.program->vertexSource;
             // Moved out instead of copied, so the old text exists once and passes on into the
             // step. A copy made here would blur the comparison between heap growth and counted
             // bytes.
             std::string fragment = std::move(f.program->fragmentSource);
             // The letter changes with i, so each edit replaces the text with a different one of
             // the same length.
             f.program->fragmentSource = std::string(source, char('a' + i));
             h.record(std::make_unique<SourceChange>(*f.program, std::move(vertex),
                                                     std::move(fragment)));
         }},
        {"effect renamed",
         [source](Fixture& f, UndoHistory& h, int i) {
             std::string before = std::move(f.plasma->name);
             f.plasma->name = std::string(source, char('a' + i));
             h.record(fieldChange(f.plasma->name, std::move(before)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        MemoryBudget budget(size_t(1) << 30);
        UndoHistory history(budget);
        // The first edit grows the document's own value from a few bytes to 1 MB and is left out
        // of the measurement. After it the document's size stays the same, so further growth is
        // the history's.
        c.edit(f, history, 0);
        const size_t start = heapInUse(), heldAtStart = history.heldBytes();
        for (int i = 1; i <= 10; ++i) c.edit(f, history, i);
        const double grown = double(heapInUse() - start);
        const double counted = double(history.heldBytes() - heldAtStart);
        // Ten edits each leave one old value of 1 MB in the history, so about 10 MB must be
        // counted. A second copy of each would double the growth, far beyond the 5 percent allowed
        // below.
        EXPECT_GT(counted, 9.0 * source);
        EXPECT_LT(grown, counted * 1.05) << "the heap grew by " << grown << ", counted " << counted;
        Observer observer;
        while (history.undo(f.demo, observer)) {
        }
        EXPECT_EQ(budget.used(), history.heldBytes());
    }
}

TEST(UndoHistoryBudget, TheHistoryGivesWayToTheDocument) {
    Fixture f;
    MemoryBudget budget(1000 + 64 * 3);
    // The test never asks the history to shrink. It calls only the budget, which must reach the
    // history built on it to have steps dropped.
    UndoHistory history(budget);
    for (int i = 0; i < 3; ++i) deleteTexture(f, history, imageOf(f, 300));
    ASSERT_EQ(history.undoCount(), 3u);

    EXPECT_FALSE(budget.reserve(2000)) << "more than the whole budget";
    EXPECT_EQ(history.undoCount(), 3u) << "a refused reservation drops nothing";

    // Taking 600 of 1192 leaves 592 bytes. Two steps need at least 600, so only the newest can
    // remain.
    EXPECT_TRUE(budget.reserve(600)) << "an image of the document comes first";
    EXPECT_EQ(history.undoCount(), 1u) << "the two oldest steps made its room";
    EXPECT_EQ(f.texturesDestroyed, 2);
    EXPECT_EQ(budget.used(), 600 + history.heldBytes());

    // The full limit cannot fit beside what is already in use, so this reservation fails, and it
    // must fail without costing the history its last step.
    EXPECT_FALSE(budget.reserveYielding(budget.limit())) << "a yielder never makes room";
    EXPECT_EQ(history.undoCount(), 1u);
}

}  // namespace
