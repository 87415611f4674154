// The "Effect Manager" window driven through Dear ImGui over the real GL
// context: an effect built and wired with the window's own widgets draws what
// its shaders say, the add-effect combo leaves out exactly the effects that
// would close a cycle, "Remove effect" leaves nothing that Save would drop, the rows
// of the input lists act on their own entry, and names from documents (empty,
// repeated, long, with "##") neither abort nor make rows act as one.
// Documents are leaked on purpose: like the program, the window keeps
// pointers into earlier documents.
#include <gtest/gtest.h>
#include <string>
#include "document/Demo.h"
#include "editor/EffectManager.h"
#include "tests/gl/GuiLocate.h"
#include "tests/gl/RenderTest.h"
#include "tests/SessionDocument.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "app/Playback.h"
#include "document/DocumentFile.h"
#include "render/DocumentBuild.h"
#include "tests/gl/WorkingDirectory.h"

namespace {

IdPath row(int position) { return IdPath{position, nullptr}; }
IdPath textureRow(int position) { return IdPath{position, "textureInputs"}; }
IdPath inputRow(int position) { return IdPath{position, "effectInputs"}; }

// The effect manager over a document of its own.
struct EffectManagerTest : ::testing::Test {
    SessionDocument document;
    Demo* demo = document.demo;
    Editor editor{testSession()};
    std::unique_ptr<GuiWindow> window;

    Effect* addEffect(const std::string& name, ShaderProgram* shader = nullptr) {
        demo->effects.push_back(new Effect(name, shader, nullptr, nullptr, false));
        return demo->effects.back();
    }
    ShaderProgram* addShader(std::unique_ptr<ShaderProgram> program) {
        demo->shaders.push_back(program.release());
        return demo->shaders.back();
    }
    void open() {
        window = std::make_unique<GuiWindow>(
            "Effect Manager", [this] { drawEffectManager(testSession(), editor); });
        window->frames(1);
    }
    ImGuiWindow* list() { return window->child("Selectables"); }
    ImGuiWindow* inspector() { return window->child("Inspector"); }
    static ImGuiWindow* combo() { return GuiWindow::popup("##Combo_00"); }
    void select(int position) {
        ASSERT_TRUE(window->click(list(), demo->effects[position]->name.c_str(), row(position)));
    }
    // Closes an open combo by clicking empty space at the window's bottom.
    void closePopup() { window->clickAt(ImVec2(600, 640)); }
};

// Draws an effect (its inputs first) into a cleared back buffer.
void drawInWindow(Effect* effect) {
    clearTo(0, 0, 0);
    render(*effect);
}

Rgba windowPixel(float u, float v) {
    return opaque(readPixel(int(u * testScreen.width), int(v * testScreen.height)));
}

}  // namespace

TEST_F(EffectManagerTest, NewEffectWiredThroughTheWindowDrawsWhatItsShadersSay) {
    // Left half shows "tex" (the image), right half "tex1" (the input effect).
    ShaderProgram* halves = addShader(makeProgram(fragment(
        "uniform sampler2D tex;\nuniform sampler2D tex1;\nuniform vec2 resolution;\n"
        "void main() {\n"
        "    vec2 uv = gl_FragCoord.xy / resolution;\n"
        "    colour = vec4(uv.x < 0.5 ? texture(tex, uv).rgb : texture(tex1, uv).rgb, 1.0);\n"
        "}\n")));
    ShaderProgram* green = addShader(solidProgram(0, 1, 0));
    const Rgba imageColour{200, 40, 90, 255};
    const GLuint image = solidTexture(imageColour);
    open();

    ASSERT_TRUE(window->click(list(), "New effect"));
    ASSERT_TRUE(window->click(list(), "New effect"));
    ASSERT_EQ(demo->effects.size(), 2u);
    for (Effect* effect : demo->effects) {
        EXPECT_EQ(effect->name, "untitled effect");
        EXPECT_EQ(effect->shader, nullptr);
    }
    EXPECT_FALSE(window->drawn(inspector(), "Name")) << "a new effect is not selected";

    select(0);
    Effect* picture = demo->effects[0];
    Effect* input = demo->effects[1];
    ASSERT_TRUE(window->typeInto(inspector(), "Name", "picture"));
    EXPECT_EQ(picture->name, "picture");

    // Both programs are called "test.frag": the rows still differ.
    ASSERT_TRUE(window->click(inspector(), "Shader"));
    ASSERT_TRUE(window->click(combo(), "test.frag", row(0)));
    EXPECT_EQ(picture->shader, halves);

    ASSERT_TRUE(window->typeInto(inspector(), "##texture", std::to_string(image)));
    ASSERT_TRUE(window->click(inspector(), "Add##texture"));
    EXPECT_EQ(picture->textureInputs, std::list<TextureInput>{TextureInput::bare(image)});

    EXPECT_FALSE(window->drawn(inspector(), "Add##effect"));
    ASSERT_TRUE(window->click(inspector(), "##effect"));
    EXPECT_FALSE(window->drawn(combo(), "picture", row(0))) << "itself is never offered";
    ASSERT_TRUE(window->click(combo(), "untitled effect", row(1)));
    ASSERT_TRUE(window->click(inspector(), "Add##effect"));
    EXPECT_EQ(picture->effectInputs, std::list<Effect*>{input});
    EXPECT_FALSE(window->drawn(inspector(), "Add##effect")) << "the pick is used up";

    ASSERT_TRUE(window->click(inspector(), "Input from self (feedback loop)"));
    EXPECT_TRUE(picture->feedback);
    ASSERT_TRUE(window->click(inspector(), "Input from self (feedback loop)"));
    EXPECT_FALSE(picture->feedback);

    // The input effect's name leads the inspector to it.
    ASSERT_TRUE(window->click(inspector(), "untitled effect", inputRow(0)));
    ASSERT_TRUE(window->click(inspector(), "Shader"));
    ASSERT_TRUE(window->click(combo(), "test.frag", row(1)));
    EXPECT_EQ(input->shader, green);
    EXPECT_EQ(picture->shader, halves);

    drawInWindow(picture);
    EXPECT_TRUE(near(windowPixel(0.25f, 0.5f), imageColour)) << describe(windowPixel(0.25f, 0.5f));
    EXPECT_TRUE(near(windowPixel(0.75f, 0.5f), Rgba{0, 255, 0, 255}))
        << describe(windowPixel(0.75f, 0.5f));
    glDeleteTextures(1, &image);
}

TEST_F(EffectManagerTest, AddEffectComboLeavesOutExactlyTheEffectsThatCloseACycle) {
    // C takes B, B takes A, A takes D; E stands apart.
    Effect* a = addEffect("A");
    Effect* b = addEffect("B");
    Effect* c = addEffect("C");
    Effect* d = addEffect("D");
    Effect* e = addEffect("E");
    b->effectInputs.push_back(a);
    c->effectInputs.push_back(b);
    a->effectInputs.push_back(d);
    open();

    const struct {
        int inspected;
        const char* offered;
    } cases[] = {{0, "DE"}, {1, "ADE"}, {3, "E"}, {4, "ABCD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("inspecting ") + demo->effects[c.inspected]->name);
        select(c.inspected);
        ASSERT_TRUE(window->click(inspector(), "##effect"));
        for (int i = 0; i < 5; ++i) {
            const std::string& name = demo->effects[i]->name;
            EXPECT_EQ(window->drawn(combo(), name.c_str(), row(i)),
                      std::string(c.offered).find(name) != std::string::npos)
                << name;
        }
        closePopup();
    }

    // The pick waiting for "Add##effect" is shared by all effects: picked for
    // E, it is not offered to D, which A already reaches.
    select(4);
    ASSERT_TRUE(window->click(inspector(), "##effect"));
    ASSERT_TRUE(window->click(combo(), "A", row(0)));
    EXPECT_TRUE(window->drawn(inspector(), "Add##effect"));
    select(3);
    EXPECT_FALSE(window->drawn(inspector(), "Add##effect"));
    select(4);
    ASSERT_TRUE(window->click(inspector(), "Add##effect"));
    EXPECT_EQ(e->effectInputs, std::list<Effect*>{a});
    EXPECT_TRUE(d->effectInputs.empty());
}

// Remove effect takes the references to it along in the same undo step: what
// plays afterwards is what the saved file plays after a restart, and Ctrl+Z
// brings the effect and every reference back.
TEST_F(EffectManagerTest, RemoveEffectPlaysWhatTheSavedFilePlaysAndUndoBringsItAllBack) {
    auto blue = solidProgram(0, 0, 1);
    auto copy = copyProgram();
    Effect* played = addEffect("played", addShader(std::move(blue)));
    Effect* parent = addEffect("parent", addShader(std::move(copy)));
    parent->effectInputs.push_back(played);
    Event* event = demo->events.push_back(new Event("event", played, 0.0f, 100.0f));
    open();

    select(0);
    ASSERT_TRUE(window->click(inspector(), "Remove effect"));
    EXPECT_FALSE(window->drawn(inspector(), "Remove effect")) << "the inspector is empty";
    const auto removedState = [&](const Demo& document) {
        SCOPED_TRACE(&document == demo ? "live" : "read back");
        ASSERT_EQ(document.effects.size(), 1u);
        EXPECT_EQ(document.effects[0]->name, "parent");
        EXPECT_EQ(document.effectAt(10.0f), nullptr) << "the event plays nothing";
        EXPECT_EQ(document.effects[0]->effectInputs, std::list<Effect*>{nullptr})
            << "a none entry keeps the input's unit, as the file reads back";
    };
    removedState(*demo);
    TemporaryWorkingDirectory directory;
    std::string reason;
    ASSERT_TRUE(writeDocument(*demo, "removed.demo", &reason)) << reason;
    const LoadedDocument restarted = readDocumentFile("removed.demo", testMemory(), &reason);
    ASSERT_TRUE(restarted) << reason;
    removedState(*restarted.demo);

    Playback playback;  // no track changes here; the undo needs one to hand
    undoEdit(editor, testSession(), playback);
    EXPECT_EQ(demo->effects.pointers(), (std::vector<Effect*>{played, parent}));
    EXPECT_EQ(event->effect, played);
    EXPECT_EQ(parent->effectInputs, std::list<Effect*>{played});
    drawInWindow(demo->effectAt(10.0f));
    EXPECT_TRUE(near(windowPixel(0.5f, 0.5f), Rgba{0, 0, 255, 255}));
    drawInWindow(parent);
    EXPECT_TRUE(near(windowPixel(0.5f, 0.5f), Rgba{0, 0, 255, 255}));

    redoEdit(editor, testSession(), playback);
    removedState(*demo);
}

TEST_F(EffectManagerTest, InputRowsActOnTheirOwnEntry) {
    Effect* effect = addEffect("wired");
    Effect* x = addEffect("x");
    Effect* y = addEffect("y");
    effect->textureInputs = {TextureInput::bare(5), TextureInput::bare(7), TextureInput::bare(5),
                             TextureInput::bare(0)};
    effect->effectInputs = {x, nullptr, y, x};
    open();
    select(0);

    // "^" is not drawn on the first row, "v" not on the last.
    EXPECT_FALSE(window->drawn(inspector(), "^", textureRow(0)));
    EXPECT_TRUE(window->drawn(inspector(), "v", textureRow(0)));
    EXPECT_TRUE(window->drawn(inspector(), "^", textureRow(3)));
    EXPECT_FALSE(window->drawn(inspector(), "v", textureRow(3)));

    ASSERT_TRUE(window->click(inspector(), "v", textureRow(0)));
    EXPECT_EQ(effect->textureInputs, (std::list<TextureInput>{TextureInput::bare(7), TextureInput::bare(5), TextureInput::bare(5), TextureInput::bare(0)}));
    ASSERT_TRUE(window->click(inspector(), "^", textureRow(3)));
    EXPECT_EQ(effect->textureInputs, (std::list<TextureInput>{TextureInput::bare(7), TextureInput::bare(5), TextureInput::bare(0), TextureInput::bare(5)}));
    ASSERT_TRUE(window->click(inspector(), "-", textureRow(1)));
    EXPECT_EQ(effect->textureInputs, (std::list<TextureInput>{TextureInput::bare(7), TextureInput::bare(0)})) << "removal is by value";
    ASSERT_TRUE(window->click(inspector(), "-", textureRow(1)));
    EXPECT_EQ(effect->textureInputs, std::list<TextureInput>{TextureInput::bare(7)}) << "an entry 0 can be removed";

    // The same effect twice and a none entry from a file.
    ASSERT_TRUE(window->click(inspector(), "v", inputRow(2)));
    EXPECT_EQ(effect->effectInputs, (std::list<Effect*>{x, nullptr, x, y}));
    ASSERT_TRUE(window->click(inspector(), "^", inputRow(1)));
    EXPECT_EQ(effect->effectInputs, (std::list<Effect*>{nullptr, x, x, y}));
    ASSERT_TRUE(window->click(inspector(), "-", inputRow(0)));
    EXPECT_EQ(effect->effectInputs, (std::list<Effect*>{x, x, y}));
    ASSERT_TRUE(window->click(inspector(), "-", inputRow(1)));
    EXPECT_EQ(effect->effectInputs, std::list<Effect*>{y});
}

TEST_F(EffectManagerTest, NamesFromDocumentsKeepRowsApart) {
    for (const std::string& name :
         {std::string(), std::string(), std::string("same"), std::string("same"),
          std::string(300, 'n'), std::string("a##b"), std::string("###x"), std::string("###x"),
          std::string("%s%n")})
        addEffect(name);
    const int count = int(demo->effects.size());
    Effect* first = demo->effects[0];
    Effect* second = demo->effects[1];
    first->effectInputs = {second, second};
    open();

    select(0);
    ASSERT_TRUE(window->click(inspector(), "", inputRow(1)));
    ASSERT_TRUE(window->typeInto(inspector(), "Name", "followed"));
    EXPECT_EQ(second->name, "followed");
    EXPECT_EQ(first->name, "");

    // Each row picks its own effect: renaming through the inspector, from the
    // last row up, leaves exactly the rows done so far renamed.
    for (int i = count - 1; i >= 0; --i) {
        select(i);
        const std::string picked = "picked " + std::to_string(i);
        ASSERT_TRUE(window->typeInto(inspector(), "Name", picked));
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(demo->effects[j]->name == "picked " + std::to_string(j), j >= i)
                << "after row " << i << ", effect " << j << " is " << demo->effects[j]->name;
    }
}

// "Music" is offered beside the images: it goes on the next unit, gets a row
// of its own like any input, and is taken back by one undo.
TEST_F(EffectManagerTest, MusicIsOfferedBesideTheImagesAsOneUndoStep) {
    Effect* effect = addEffect("bars");
    effect->textureInputs = {TextureInput::bare(7)};
    open();
    select(0);
    ASSERT_TRUE(window->click(inspector(), "Music##texture"));
    EXPECT_EQ(effect->textureInputs,
              (std::list<TextureInput>{TextureInput::bare(7), TextureInput::ofMusic()}));
    window->frames(1);
    EXPECT_TRUE(window->drawn(inspector(), "-", textureRow(1)));
    Playback playback;
    undoEdit(editor, testSession(), playback);
    EXPECT_EQ(effect->textureInputs, std::list<TextureInput>{TextureInput::bare(7)});
}
