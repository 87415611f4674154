// The document file against a real context: a written document reads back
// into GL objects and writes again to the same bytes, the built-in production
// saves with the cards' texture names, texture names survive a save and a
// start-up read, and a damaged file makes no GL object at all.
//
// Tests that depend on the first names of a context run in a fresh context
// of their own, which shares nothing with the one the other tests use.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>
#include "app/Builtin.h"
#include "app/EmbeddedAssets.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/Files.h"
#include "render/DocumentBuild.h"
#include "tests/DocumentBytes.h"
#include "tests/gl/RenderTest.h"

namespace {
constexpr size_t none = ParsedDocument::noObject;

class FreshContext {
public:
    FreshContext() : previous_(SDL_GL_GetCurrentContext()) {
        context_ = SDL_GL_CreateContext(testWindow);
        SDL_GL_MakeCurrent(testWindow, context_);
    }
    ~FreshContext() {
        SDL_GL_MakeCurrent(testWindow, previous_);
        SDL_GL_DeleteContext(context_);
    }
    bool ok() const { return context_ != nullptr; }

private:
    SDL_GLContext previous_;
    SDL_GLContext context_;
};

LoadedDocument readBytes(const Bytes& bytes, std::string* reason = nullptr) {
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    LoadedDocument loaded = readDocument(file, "test.demo", testMemory(), reason);
    std::fclose(file);
    return loaded;
}

// A small PNG file, made by SDL_image.
Bytes pngFile(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
    Bytes out(65536);
    SDL_RWops* stream = SDL_RWFromMem(out.data(), int(out.size()));
    IMG_SavePNG_RW(surface, stream, 0);
    out.resize(size_t(SDL_RWtell(stream)));
    SDL_RWclose(stream);
    SDL_FreeSurface(surface);
    return out;
}

// The parse with keys renumbered the way the writer numbers them: events,
// effects, shader programs, 1, 2, 3 ...; references to nothing become 0.
ParsedDocument withWriterKeys(ParsedDocument d) {
    const uint32_t effectBase = uint32_t(d.events.size()) + 1;
    const uint32_t shaderBase = effectBase + uint32_t(d.effects.size());
    auto key = [](size_t index, uint32_t base) {
        return index == none ? 0u : base + uint32_t(index);
    };
    for (size_t i = 0; i < d.events.size(); ++i) {
        d.events[i].key = uint32_t(i) + 1;
        d.events[i].effectKey = key(d.events[i].effect, effectBase);
    }
    for (size_t i = 0; i < d.effects.size(); ++i) {
        ParsedDocument::Effect& e = d.effects[i];
        e.key = effectBase + uint32_t(i);
        for (size_t k = 0; k < e.effectInputs.size(); ++k)
            e.effectInputKeys[k] = key(e.effectInputs[k], effectBase);
        e.shaderKey = key(e.shader, shaderBase);
    }
    for (size_t i = 0; i < d.shaders.size(); ++i) d.shaders[i].key = shaderBase + uint32_t(i);
    return d;
}
}  // namespace

TEST(DocumentFile, WriteReadWriteGivesTheSameBytes) {
    Demo demo;
    demo.shaders.push_back(new ShaderProgram("resources\\default.vert", passThroughVertex,
                                             "missing\\red.frag", solidFragment(1, 0, 0)));
    demo.shaders.push_back(new ShaderProgram("v", passThroughVertex, "broken.frag", "not glsl"));
    // Outside the document (as an undo step holds a removed effect): not written.
    const auto outside =
        std::make_unique<Effect>("removed", demo.shaders[0], nullptr, nullptr, false);
    Effect* removed = outside.get();
    Effect* red = demo.effects.push_back(new Effect("red", demo.shaders[0], nullptr, removed, true));
    red->textureInputs.push_back(TextureInput::bare(42));
    Effect* bare = demo.effects.push_back(new Effect("bare", nullptr, nullptr, red, false));
    red->effectInputs.push_back(bare);  // a later effect, and a cycle a file may hold
    Effect* broken =
        demo.effects.push_back(new Effect("broken", demo.shaders[1], nullptr, nullptr, false));
    broken->textureInputs = {TextureInput::bare(7), TextureInput::bare(7)};
    for (Event* event : {new Event("intro", red, 0.0f, 16.0f), new Event("gone", removed, 16, 32),
                         new Event("empty", nullptr, 32, 48), new Event("bare", bare, -1, 1e9f)})
        demo.events.push_back(event);
    const Bytes png = pngFile(3, 2);
    demo.textures.push_back(
        new Texture("resources\\green.png", new ByteBuffer(png.data(), uint32_t(png.size()))));
    demo.textures.push_back(new Texture("junk.png", new ByteBuffer("not an image", 12)));
    demo.music = std::make_shared<ByteBuffer>("ID3 and so on", 13);
    DocumentGl writing(demo, testMemory());

    const Bytes first = written(demo);
    const LoadedDocument loaded = readBytes(first);
    ASSERT_TRUE(loaded);
    Demo* read = loaded.demo.get();
    DocumentGl& gl = *loaded.gl;
    const Bytes second = written(*read);
    EXPECT_EQ(second, first);

    // What reading built: compiled programs from the stored text, quads only
    // for effects with a shader, decoded textures, references restored.
    ASSERT_EQ(read->shaders.size(), 2u);
    EXPECT_NE(gl.program(*read->shaders[0]).program, 0u);
    EXPECT_EQ(read->shaders[0]->fragmentSource, solidFragment(1, 0, 0));
    EXPECT_EQ(read->shaders[0]->fragmentPath, "missing\\red.frag");
    EXPECT_FALSE(gl.program(*read->shaders[1]).compileLog.empty());
    ASSERT_EQ(read->effects.size(), 3u);
    Effect* r = read->effects[0];
    Effect* b = read->effects[1];
    EXPECT_EQ(r->shader, read->shaders[0]);
    EXPECT_EQ(b->shader, nullptr);
    EXPECT_EQ(r->effectInputs, (std::list<Effect*>{nullptr, b}));
    EXPECT_EQ(b->effectInputs, std::list<Effect*>{r});
    // 42 names no texture of the document and keeps its meaning.
    EXPECT_EQ(r->textureInputs, std::list<TextureInput>{TextureInput::bare(42)});
    EXPECT_TRUE(r->feedback);
    EXPECT_EQ(gl.effect(*r).framebuffer, 0u);
    EXPECT_EQ(gl.effect(*r).outputTexture, 0u);
    EXPECT_EQ(read->events[0]->effect, r);
    EXPECT_EQ(read->events[1]->effect, nullptr);
    EXPECT_EQ(read->events[3]->effect, b);
    ASSERT_EQ(read->textures.size(), 2u);
    EXPECT_NE(gl.texture(*read->textures[0]).id, 0u);
    EXPECT_EQ(read->textures[0]->width, 3);
    EXPECT_EQ(read->textures[0]->height, 2);
    EXPECT_EQ(gl.texture(*read->textures[1]).id, 0u);
    EXPECT_EQ(read->textures[1]->image->size, 12u);
    ASSERT_NE(read->music, nullptr);
    EXPECT_EQ(read->music->size, 13u);

    // The effect read from the file draws with its stored program.
    glClearColor(0, 0, 0, 1);
    renderEffect(gl, *r, frameAt(), RenderTarget::window());
    EXPECT_TRUE(near(readPixel(5, 5), Rgba{255, 0, 0, 255})) << describe(readPixel(5, 5));
}

TEST(DocumentFile, FreeKeysAreWrittenBackAsOneTwoThree) {
    // Keys far from 1, 2, 3, references both ways, to nothing and to the
    // wrong kind: the rewrite differs from the file only in key values.
    ParsedDocument d;
    d.events.push_back({0xCAFEBABE, 0x00000700, 0, 8, "first", none});
    d.events.push_back({5, 0xFFFFFFFF, 8, 9, "names a shader", none});
    ParsedDocument::Effect a;
    a.key = 0x00000700;
    a.effectInputKeys = {0x80000000u, 1234, 0x00000700};
    a.shaderKey = 0xFFFFFFFF;
    a.name = "a";
    ParsedDocument::Effect b;
    b.key = 0x80000000u;
    b.textureInputs = {99};
    b.name = "b";
    d.effects = {a, b};
    d.shaders.push_back({0xFFFFFFFF, "v", passThroughVertex, "f", solidFragment(0, 1, 0)});
    const Bytes file = encodeDocument(d);

    const LoadedDocument read = readBytes(file);
    ASSERT_TRUE(read);
    const Bytes rewritten = written(*read.demo);
    EXPECT_EQ(rewritten, encodeDocument(withWriterKeys(parsed(file))));
    EXPECT_NE(rewritten, file);
}

TEST(DocumentFile, BuiltinProductionSavesWithTheCardNames) {
    {
        FreshContext context;
        ASSERT_TRUE(context.ok()) << SDL_GetError();
        const std::unique_ptr<Demo> builtin = buildBuiltinProduction();
        const DocumentGl gl(*builtin, testMemory());
        const ParsedDocument d = parsed(written(*builtin));
        ASSERT_EQ(d.shaders.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(d.shaders[i].vertexPath, "resources\\default.vert");
            EXPECT_EQ(d.shaders[i].fragmentPath, builtin->shaders[i]->fragmentPath);
            EXPECT_EQ(d.shaders[i].vertexSource, builtin->shaders[i]->vertexSource);
            EXPECT_EQ(d.shaders[i].fragmentSource, builtin->shaders[i]->fragmentSource);
            EXPECT_FALSE(d.shaders[i].fragmentSource.empty()) << d.shaders[i].fragmentPath;
        }
        ASSERT_EQ(d.effects.size(), 9u);
        ASSERT_EQ(d.events.size(), 7u);
        // The cards are stored, so a restart from the file shows them.
        ASSERT_EQ(d.textures.size(), 2u);
        EXPECT_EQ(d.textures[0].name, "resources\\intro.png");
        EXPECT_EQ(d.textures[1].name, "resources\\outro.png");
        EXPECT_EQ(d.textures[0].image, Bytes(introImage, introImage + introImageLength));
        EXPECT_EQ(d.textures[1].image, Bytes(outroImage, outroImage + outroImageLength));
        EXPECT_TRUE(d.music.empty());
        EXPECT_EQ(d.effects[0].name, "intro");
        EXPECT_EQ(d.effects[0].textureInputs, std::vector<uint32_t>{1});
        EXPECT_EQ(d.effects[5].name, "outro");
        EXPECT_EQ(d.effects[5].textureInputs, std::vector<uint32_t>{2});
        EXPECT_EQ(d.effects[8].effectInputs, std::vector<size_t>{7});
        EXPECT_EQ(d.events[5].effect, 8u);
    }
}

TEST(DocumentFile, TextureReadAtStartUpKeepsItsName) {
    const Bytes png = pngFile(4, 4);
    Bytes file;
    uint32_t writtenId = 0;
    {
        // The process that saves: its image is the context's first texture.
        FreshContext context;
        ASSERT_TRUE(context.ok()) << SDL_GetError();
        Demo demo;
        Texture* card = demo.textures.push_back(
            new Texture("resources\\card.png", new ByteBuffer(png.data(), uint32_t(png.size()))));
        DocumentGl gl(demo, testMemory());
        writtenId = gl.texture(*card).id;
        demo.effects.push_back(new Effect("card", nullptr, card, nullptr, false));
        file = written(demo);
    }
    ASSERT_NE(writtenId, 0u);
    {
        // A new process reads it before making any other texture.
        FreshContext context;
        const LoadedDocument read = readBytes(file);
        ASSERT_TRUE(read);
        Texture* card = read.demo->textures[0];
        EXPECT_EQ(read.gl->texture(*card).id, writtenId);
        EXPECT_EQ(read.demo->effects[0]->textureInputs,
                  std::list<TextureInput>{TextureInput::of(card)});
    }
}

TEST(DocumentFile, DamagedFileMakesNoGlObject) {
    ParsedDocument d;
    d.shaders.push_back({1, "v", passThroughVertex, "f", solidFragment(0, 0, 1)});
    ParsedDocument::Effect e;
    e.key = 2;
    e.shaderKey = 1;
    d.effects.push_back(e);
    d.textures.push_back({"card.png", pngFile(2, 2)});
    d.music = {1, 2, 3};
    Bytes file = encodeDocument(d);
    file.pop_back();  // the music comes up one byte short

    FreshContext context;
    std::string reason;
    testing::internal::CaptureStdout();
    const LoadedDocument read = readBytes(file, &reason);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(read);
    EXPECT_EQ(output, "Cannot read test.demo: " + reason + "\n");
    // Had the shader or the texture been built, these names would be taken.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    EXPECT_EQ(texture, 1u);
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    EXPECT_EQ(shader, 1u);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    EXPECT_EQ(vertexArray, 1u);
}
