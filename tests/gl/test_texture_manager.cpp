// The "Texture Manager" window driven through Dear ImGui over the real GL
// context: the image picker lists `resources` verbatim every frame and
// appends a texture with its size (or ID 0 and 0 x 0 for a file that is no
// image), the list picks by position, "Delete" destroys the picked texture
// and nothing else, also when the pick belongs to a document loaded over.
// Documents are leaked on purpose: like the program, the window keeps
// pointers into earlier documents.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include "app/Playback.h"
#include "document/Demo.h"
#include "editor/TextureManager.h"
#include "tests/gl/GuiLocate.h"
#include "tests/gl/GlTest.h"
#include "tests/SessionDocument.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"

namespace {

IdPath row(int position) { return IdPath{position, nullptr}; }

void writePng(const std::string& path, int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 30, 160, 90, 255));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    while (const dirent* entry = readdir(directory)) names.push_back(entry->d_name);
    closedir(directory);
    return names;
}

bool isTexture(uint32_t id) { return id != 0 && glIsTexture(id) == GL_TRUE; }

// The GL names the last frame asked the GUI back-end to draw with.
std::vector<uintptr_t> drawnTextures() {
    std::vector<uintptr_t> ids;
    ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawCmd& command : data->CmdLists[n]->CmdBuffer)
            ids.push_back(reinterpret_cast<uintptr_t>(command.TextureId));
    return ids;
}

// The texture manager over a document of its own, run in a working directory
// of its own whose `resources` holds a 3 x 2 PNG, a shader and a name with "%".
struct TextureManagerTest : ::testing::Test {
    SessionDocument document;
    Demo* demo = document.demo;
    Editor editor{testSession()};
    std::unique_ptr<GuiWindow> window;
    std::string home;
    std::string workdir;

    void SetUp() override {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home = here;
        char pattern[] = "/tmp/tarvik-textures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        workdir = pattern;
        mkdir((workdir + "/resources").c_str(), 0755);
        writePng(workdir + "/resources/a.png", 3, 2);
        std::ofstream(workdir + "/resources/b.frag") << "void main() {}\n";
        std::ofstream(workdir + "/resources/100%d%s.txt") << "x";
        ASSERT_EQ(chdir(workdir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::system(("rm -rf '" + workdir + "'").c_str());
    }

    Texture* addTexture(const std::string& name) {
        demo->textures.push_back(new Texture("resources\\a.png"));
        demo->textures.back()->name = name;
        return demo->textures.back();
    }
    void open() {
        window = std::make_unique<GuiWindow>(
            "Texture Manager", [this] { drawTextureManager(testSession(), editor); });
        window->frames(1);
        // The font atlas draws with a name of its own, so an image drawn
        // with name 0 would show in drawnTextures.
        ImGui::GetIO().Fonts->TexID = reinterpret_cast<ImTextureID>(uintptr_t(0xF0F0));
    }
    ImGuiWindow* root() { return guiWindow("Texture Manager"); }
    ImGuiWindow* list() { return window->child("Selectables"); }
    static ImGuiWindow* picker() { return GuiWindow::popup("Load image file"); }
    void pick(int position) {
        ASSERT_TRUE(window->click(list(), demo->textures[position]->name.c_str(), row(position)));
    }
    // Opens the picker, types a name (unless null) and presses a button.
    void loadImage(const char* typed, const char* button) {
        ASSERT_TRUE(window->click(root(), "Load image"));
        if (typed) {
            ASSERT_TRUE(window->typeInto(picker(), "Filename", typed));
        }
        ASSERT_TRUE(window->click(picker(), button));
        ASSERT_FALSE(window->drawn(picker(), "Filename")) << "the dialog closes";
    }
    std::string info(Texture& texture) {
        return "ID: " + std::to_string((*testSession().gl()).texture(texture).id) + "    Dimensions: " +
               std::to_string(texture.width) + " x " + std::to_string(texture.height);
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(TextureManagerTest, PickerListsResourcesVerbatimEveryFrame) {
    open();
    ASSERT_TRUE(window->click(root(), "Load image"));
    std::string shown = window->text();
    for (const std::string& name : listDirectory("resources"))
        EXPECT_TRUE(contains(shown, "\n" + name + "\n")) << name << " in\n" << shown;
    EXPECT_TRUE(contains(shown, "\n.\n") && contains(shown, "\n..\n")) << shown;
    EXPECT_TRUE(contains(shown, "100%d%s.txt")) << shown;

    std::ofstream("resources/added.png") << "y";
    EXPECT_TRUE(contains(window->text(), "\nadded.png\n")) << "read anew while open";

    // With no directory, only the field and the buttons remain.
    std::system("rm -rf resources");
    shown = window->text();
    EXPECT_FALSE(contains(shown, "a.png")) << shown;
    EXPECT_TRUE(window->drawn(picker(), "OK"));
}

TEST_F(TextureManagerTest, PickerAppendsATextureFromResourcesWithItsSize) {
    open();
    loadImage("a.png", "OK");
    ASSERT_EQ(demo->textures.size(), 1u);
    Texture& image = *demo->textures[0];
    EXPECT_EQ(image.name, "resources\\a.png");
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_TRUE(isTexture((*testSession().gl()).texture(image).id));
    // Picked at once, as the list was empty: the inspector shows it.
    const std::string shown = window->text();
    EXPECT_TRUE(contains(shown, "resources\\a.png\n" + info(image))) << shown;
    const auto drawn = drawnTextures();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), (*testSession().gl()).texture(image).id), drawn.end()) << "preview";

    // A file that is no image is still appended, with ID 0 and 0 x 0, and
    // its preview draws nothing.
    loadImage("b.frag", "OK");
    ASSERT_EQ(demo->textures.size(), 2u);
    Texture& junk = *demo->textures[1];
    EXPECT_EQ(junk.name, "resources\\b.frag");
    EXPECT_EQ((*testSession().gl()).texture(junk).id, 0u);
    pick(1);
    EXPECT_TRUE(contains(window->text(), "resources\\b.frag\nID: 0    Dimensions: 0 x 0"));
    const auto drawnForJunk = drawnTextures();
    EXPECT_EQ(std::find(drawnForJunk.begin(), drawnForJunk.end(), 0u), drawnForJunk.end());

    // "OK" emptied the field; "Cancel" keeps what was typed.
    loadImage(nullptr, "OK");
    ASSERT_EQ(demo->textures.size(), 3u);
    EXPECT_EQ(demo->textures[2]->name, "resources\\");
    EXPECT_EQ(testSession().gl()->texture(*demo->textures[2]).id, 0u);
    loadImage("sub/none.png", "Cancel");
    EXPECT_EQ(demo->textures.size(), 3u);
    loadImage(nullptr, "OK");
    ASSERT_EQ(demo->textures.size(), 4u);
    EXPECT_EQ(demo->textures[3]->name, "resources\\sub/none.png");
}

TEST_F(TextureManagerTest, DeleteDestroysThePickedTextureOnly) {
    // Empty and repeated names from a document still make rows of their own.
    Texture* first = addTexture("");
    Texture* second = addTexture("");
    Texture* third = addTexture("third");
    const uint32_t secondId = (*testSession().gl()).texture(*second).id;
    open();
    EXPECT_TRUE(contains(window->text(), info(*first))) << "the first is picked without a click";

    pick(1);
    ASSERT_TRUE(window->click(root(), "Delete"));
    EXPECT_EQ(demo->textures.pointers(), (std::vector<Texture*>{first, third}));
    EXPECT_TRUE(isTexture(secondId)) << "the frame's thumbnail still names it";
    testSession().frameDrawn();
    EXPECT_FALSE(isTexture(secondId));
    EXPECT_TRUE(isTexture((*testSession().gl()).texture(*first).id));
    EXPECT_TRUE(isTexture((*testSession().gl()).texture(*third).id));
    EXPECT_TRUE(contains(window->text(), info(*first))) << "the new first is picked";

    for (int i = 0; i < 2; ++i) ASSERT_TRUE(window->click(root(), "Delete"));
    EXPECT_TRUE(demo->textures.empty());
    ASSERT_TRUE(window->click(root(), "Delete")) << "with an empty list nothing happens";
    EXPECT_TRUE(demo->textures.empty());
}

// The pick goes with its document: after another is loaded the list picks
// the new one's first texture. A pick that names no texture of the current
// document (should one ever be left) deletes nothing.
TEST_F(TextureManagerTest, APickGoesWithItsDocumentAndAStrangerIsNeverDeleted) {
    addTexture("old 0");
    Texture* oldPick = addTexture("old 1");
    open();
    pick(1);

    {
        SessionDocument loaded;
        Texture* kept = loaded.demo->textures.push_back(new Texture("resources\\a.png"));
        window->frames(1);
        EXPECT_TRUE(contains(window->text(), "resources\\a.png\n" + info(*kept)));
        Texture stranger("resources\\a.png");
        TextureManagerState& state = editor.forDocument().textureManager;
        state.selected = &stranger;
        state.selectedIndex = 5;
        ASSERT_TRUE(window->click(root(), "Delete"));
        EXPECT_EQ(loaded.demo->textures.pointers(), std::vector<Texture*>{kept});
        EXPECT_TRUE(isTexture(testSession().gl()->texture(*kept).id));
    }
    EXPECT_EQ(demo->textures.pointers(), (std::vector<Texture*>{demo->textures[0], oldPick}));
}

// Delete keeps the texture in its undo step: Ctrl+Z brings back the same
// texture with the inputs that took it, decoded again on first use, and a
// redo lets its GL name go once more.
TEST_F(TextureManagerTest, UndoOfDeleteBringsTheSameTextureBackAndRedoLetsItGo) {
    Playback playback;  // no track changes here; the undo needs one to hand
    Texture* first = addTexture("first");
    Texture* second = addTexture("second");
    Effect* effect = demo->effects.push_back(new Effect("e", nullptr, second, nullptr, false));
    effect->textureInputs.push_back(TextureInput::bare(9));
    effect->textureInputs.push_back(TextureInput::of(second));
    const uint32_t oldId = testSession().gl()->texture(*second).id;
    open();
    pick(1);
    ASSERT_TRUE(window->click(root(), "Delete"));
    ASSERT_EQ(demo->textures.pointers(), std::vector<Texture*>{first});
    testSession().frameDrawn();
    EXPECT_FALSE(isTexture(oldId));
    EXPECT_EQ(effect->textureInputs.size(), 1u);

    undoEdit(editor, testSession(), playback);
    EXPECT_EQ(demo->textures.pointers(), (std::vector<Texture*>{first, second}));
    const std::list<TextureInput> inputs = {TextureInput::of(second), TextureInput::bare(9),
                                            TextureInput::of(second)};
    EXPECT_EQ(effect->textureInputs, inputs);
    pick(1);
    window->frames(1);
    const uint32_t newId = testSession().gl()->texture(*second).id;
    EXPECT_TRUE(isTexture(newId));
    EXPECT_TRUE(contains(window->text(), info(*second))) << "shown with its size again";
    EXPECT_EQ(second->width, 3);

    redoEdit(editor, testSession(), playback);
    EXPECT_EQ(demo->textures.pointers(), std::vector<Texture*>{first});
    EXPECT_TRUE(isTexture(newId)) << "not before the frame is drawn";
    testSession().frameDrawn();
    EXPECT_FALSE(isTexture(newId)) << "its GL side went with it";
    window->frames(2);
    EXPECT_TRUE(contains(window->text(), info(*first))) << "the pick moved off it";
}
