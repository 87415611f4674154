// The GL side of one document: every GL object made for its shader programs
// (shader objects, the linked program and its locations), its effects (the
// quad and the output) and its textures, keyed by the document object they
// serve, and deleted together in one destructor with their memory given
// back to the document memory budget.
//
// Objects are made on first use, so a program, effect or texture the editor
// adds to the document gets its GL side the first time it is drawn or
// shown. Built from a Demo, the document's textures are decoded (or taken
// decoded) in document order and given their texture names at once, so in a
// process started from a file the textures that decode are GL names 1, 2,
// 3 ... (see document/StoredTextureIds.h). Their pixels reach GL and its
// programs are built then, or when first asked for (MakeGl), which the
// warm-up does for all of them (render/Warmup.h).
//
// The document must outlive its DocumentGl; an object taken out of the
// document and destroyed while the document lives (a deleted texture) is
// forgotten here first. The destructor never reads the document objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "document/ShaderToyLocations.h"
#include "document/TextureInput.h"
#include "render/ImageDecode.h"

struct Demo;
struct Effect;
struct ShaderProgram;
struct Texture;

// A shader program's GL objects. program names the last program that linked
// and stays 0 until a link succeeds: a rebuild that fails leaves the running
// program in place, and a program that never linked draws like an effect
// without a shader.
struct ProgramGl {
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    int32_t beatLocation = -1;
    int32_t soundLocation = -1;
    int32_t texLocations[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t resolutionLocation = -1;
    int32_t vpLocation = -1;
    ShaderToyLocations shaderToy;
    // Result of the last compile and link, as the shader editor shows it.
    std::string compileLog;

    bool linked() const { return program != 0; }
};

// An effect's full-window quad and its output target: a framebuffer object
// whose colour attachment is the output texture, at the size frames are
// drawn at, zero-filled when made. An effect that reads its own output (a
// feedback effect, or one that lists itself as an input) has a second
// texture: it draws into spareTexture while outputTexture holds the frame
// before, and the two swap once it has drawn. charged is what the textures
// hold against the document memory budget.
struct EffectGl {
    uint32_t quadBuffer = 0;
    uint32_t quadVertexArray = 0;
    // The "vp" location the quad's vertex array feeds; the quad is set up
    // again when a rebuild has moved the program's.
    int32_t quadVpLocation = -1;
    uint32_t framebuffer = 0;
    uint32_t outputTexture = 0;
    uint32_t spareTexture = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t charged = 0;
};

// An image texture's GL name and the bytes of the budget it holds. pending
// holds the decoded image until its pixels are given to GL.
struct TextureGl {
    uint32_t id = 0;
    size_t charged = 0;
    DecodedImage pending;
};

// When a document's images reach GL and its programs are built.
enum class MakeGl {
    // As its GL side is built.
    AtOnce,
    // When each is first asked for (in practice by the warm-up): uploading a
    // screen-sized image touches as much fresh memory as it holds, and the
    // first compile of a process starts the compiler, neither of which a
    // starting program's first frame need wait for.
    AtFirstUse,
};

class DocumentGl {
public:
    // Owns nothing yet; objects get their GL side when first asked for.
    DocumentGl() = default;
    // Decodes every texture of demo (in order) and uploads it, then builds
    // every program.
    explicit DocumentGl(Demo& demo);
    // The same, with decodedAhead[i] the image of demo.textures[i] already
    // decoded (an empty one, or a texture past the end, is decoded here).
    // Every texture that decodes is named at once, whenever its pixels go.
    DocumentGl(Demo& demo, std::vector<DecodedImage> decodedAhead, MakeGl upload);
    ~DocumentGl();
    DocumentGl(const DocumentGl&) = delete;
    DocumentGl& operator=(const DocumentGl&) = delete;

    // The document it was built from; none for an empty owner.
    Demo* demo() const { return demo_; }

    // Compiled and linked on first use.
    ProgramGl& program(const ShaderProgram& shader);
    // Compiles both sources and links; the program last linked keeps
    // drawing when the link fails.
    void rebuild(const ShaderProgram& shader);
    // Compiles both sources for their log only; the program is not relinked.
    void compileOnly(const ShaderProgram& shader);

    EffectGl& effect(const Effect& effect);

    // Decoded on first use, which also sets the texture's width and height;
    // its pixels are in GL once this returns. The binding of the active
    // texture unit is left as it was.
    TextureGl& texture(Texture& texture);
    // The GL name an input binds: its texture's, or the bare name.
    uint32_t textureName(const TextureInput& input);
    // The document texture whose GL name is name, or none.
    Texture* textureNamed(uint32_t name) const;

    // Takes the object's GL side away (before the object is destroyed); a
    // later use makes a new one. Its GL objects are deleted only by
    // deleteForgotten: the GUI's draw list of the frame under way may still
    // name them (a thumbnail, the viewport's picture).
    void forget(const Texture& texture);
    void forget(const Effect& effect);
    void forget(const ShaderProgram& shader);
    // Deletes the GL objects forgotten so far; the frame loop calls it once
    // the frame is drawn. The destructor deletes any still waiting.
    void deleteForgotten();

private:
    Demo* demo_ = nullptr;
    std::unordered_map<const ShaderProgram*, ProgramGl> programs_;
    std::unordered_map<const Effect*, EffectGl> effects_;
    std::unordered_map<Texture*, TextureGl> textures_;
    std::vector<ProgramGl> forgottenPrograms_;
    std::vector<EffectGl> forgottenEffects_;
    std::vector<TextureGl> forgottenTextures_;
};

// The GL pairs behind DocumentGl, for the renderer's own use.
void buildProgram(ProgramGl& gl, const ShaderProgram& shader);
void compileProgram(ProgramGl& gl, const ShaderProgram& shader);
void linkProgram(ProgramGl& gl);
void destroyProgram(ProgramGl& gl);
// Decodes texture.image into gl (and texture's size); refusals print one line.
// An image already decoded from texture.image (ahead, on another thread) is
// taken from ahead instead of decoding again. Made AtFirstUse, the image
// waits in gl.pending, under its reserved name, for uploadPendingTexture.
void decodeTexture(Texture& texture, TextureGl& gl, DecodedImage* ahead = nullptr,
                   MakeGl upload = MakeGl::AtOnce);
// Gives a pending image's pixels to GL; binds the texture on the active unit.
void uploadPendingTexture(TextureGl& gl);
void unloadTexture(TextureGl& gl);
