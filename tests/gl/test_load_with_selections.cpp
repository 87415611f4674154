// A Load while every editor window holds something of the old document: the
// Effect Manager a selected effect and a pending input pick, the Texture
// Manager a picked texture, the Shader Editor a selected program, the event
// popup an open event. The old
// document is destroyed by the replacement, so a window that kept a pointer
// into it reads freed memory in the frames that follow; the sanitizer build
// reports that.
// The session is the test's own and follows replacements as the player's does.
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include "app/Playback.h"
#include "app/PlayerFrame.h"
#include "app/Session.h"
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/ViewportPicture.h"
#include "editor/EffectManager.h"
#include "editor/EventPopup.h"
#include "editor/ShaderEditor.h"
#include "editor/TextureManager.h"
#include "editor/TimelinePanel.h"
#include "render/DocumentBuild.h"
#include "tests/gl/GuiLocate.h"
#include "tests/gl/RenderTest.h"

namespace {

IdPath row(int position) { return IdPath{position, nullptr}; }

// Two programs, two effects (the second an input the first may take), the
// textures named and an event, every name carrying the document's mark.
LoadedDocument document(MemoryBudget& memory, const std::string& mark,
                        std::initializer_list<const char*> textures) {
    LoadedDocument made;
    made.demo = std::make_unique<Demo>();
    Demo& demo = *made.demo;
    ShaderProgram* red = demo.shaders.push_back(solidProgram(1, 0, 0));
    demo.shaders.push_back(solidProgram(0, 1, 0));
    Effect* first =
        demo.effects.push_back(new Effect(mark + " first", red, nullptr, nullptr, false));
    demo.effects.push_back(new Effect(mark + " input", red, nullptr, nullptr, false));
    for (const char* name : textures)
        demo.textures.push_back(new Texture(mark + name, new ByteBuffer("not an image", 12)));
    demo.events.push_back(new Event(mark + " event", first, 0.0f, 100.0f));
    made.gl = std::make_unique<DocumentGl>(demo, memory);
    return made;
}

// Each window gets a GUI context of its own while it is used; what a window
// holds of the document is the editor's and outlives the context.
class LoadWithSelections : public testing::Test {
protected:
    void SetUp() override {
        session_.replace(document(session_.memory(), "old", {"a.png", "b.png"}));
    }
    void TearDown() override {
        session_.replace(LoadedDocument{});
        session_.frameDrawn();
    }

    Session session_;
    Editor editor_{session_};
    const std::function<void()> drawPanel = [this] {
        float beat = 10.0f;
        drawTimelinePanel(session_, editor_, beat);
    };
    const std::function<void()> drawEffects = [this] { drawEffectManager(session_, editor_); };
    const std::function<void()> drawTextures = [this] { drawTextureManager(session_, editor_); };
    const std::function<void()> drawShaders = [this] { drawShaderEditor(session_, editor_); };
};

}  // namespace

TEST_F(LoadWithSelections, EveryWindowLetsGoOfTheOldDocument) {
    Demo& old = *session_.demo();
    {
        // The first effect selected, the second picked as its input but not
        // added yet.
        GuiWindow effects("Effect Manager", drawEffects);
        ASSERT_TRUE(effects.click(effects.child("Selectables"), "old first", row(0)));
        ASSERT_TRUE(effects.click(effects.child("Inspector"), "##effect"));
        ASSERT_TRUE(effects.click(GuiWindow::popup("##Combo_00"), "old input", row(1)));
        ASSERT_TRUE(effects.drawn(effects.child("Inspector"), "Add##effect"));
    }
    {
        GuiWindow textures("Texture Manager", drawTextures);
        ASSERT_TRUE(textures.click(textures.child("Selectables"), "oldb.png", row(1)));
        ASSERT_NE(textures.text().find("oldb.png"), std::string::npos) << "inspected";
    }
    {
        GuiWindow shaders("Shader Editor", drawShaders);
        ASSERT_TRUE(shaders.click(guiWindow("Shader Editor"), "Shader"));
        ASSERT_TRUE(shaders.click(GuiWindow::popup("##Combo_00"), "test.frag", row(1)));
    }
    GuiWindow panel("Panel", drawPanel);
    openEventPopup(editor_, old.events[0]);
    panel.frames(2);
    ASSERT_NE(panel.text().find("Delete event"), std::string::npos) << "the popup is open";

    // What Load does: the old document is gone. The new one has fewer
    // textures, so the Texture Manager's list cannot re-pick at the old place.
    session_.replace(document(session_.memory(), "new", {"a.png"}));
    session_.frameDrawn();

    // A frame of every window, then of the whole editor with all of them
    // shown; what each shows belongs to the new document, or is nothing.
    panel.frames(2);
    EXPECT_EQ(panel.text().find("Delete event"), std::string::npos) << "the popup closed";
    EXPECT_EQ(panel.text().find("old"), std::string::npos);
    {
        GuiWindow effects("Effect Manager", drawEffects);
        EXPECT_EQ(effects.text().find("old"), std::string::npos);
        EXPECT_FALSE(effects.drawn(effects.child("Inspector"), "Add##effect"))
            << "the pending input pick went with the old document";
    }
    {
        GuiWindow textures("Texture Manager", drawTextures);
        EXPECT_EQ(textures.text().find("old"), std::string::npos);
    }
    {
        GuiWindow shaders("Shader Editor", drawShaders);
        shaders.frames(2);
    }
    editor_.visible = editor_.showViewport = editor_.showShaderEditor = true;
    editor_.showEffectManager = editor_.showTextureManager = true;
    Playback playback;
    playback.paused = true;
    playback.currentBeat = 10.0f;
    GuiContext gui;
    std::atomic<bool> quit{false};
    PlayerFrame frame{quit, session_.memory()};
    gui.frames(3, [&] {
        drawEditor(session_, playback, editor_);
        drawPlayerFrame(*session_.gl(), buildPlayerFrame(frame, playback, editor_, testScreen.width,
                                                         testScreen.height, false));
    });
}
