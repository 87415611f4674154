// The GL side of one document: every GL object made for its shader programs
// (shader objects, the linked program and its locations), its effects (the
// quad and the output) and its textures, keyed by the document object they
// serve, and deleted together in one destructor with their memory given
// back to the document memory budget it was made with (whoever owns the
// document's lifetime owns the budget: the session, the export).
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
// The document and the budget must outlive its DocumentGl; an object taken out of the
// document and destroyed while the document lives (a deleted texture) is
// forgotten here first. The destructor never reads the document objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "document/TextureInput.h"
#include "render/EffectGl.h"
#include "render/ProgramGl.h"
#include "render/ShaderToyImages.h"
#include "render/TextureGl.h"

struct ByteBuffer;
struct Demo;
struct Effect;
class MemoryBudget;
struct ShaderProgram;
struct Texture;

class DocumentGl {
public:
    // Owns nothing yet; objects get their GL side when first asked for,
    // their memory reserved from memory.
    explicit DocumentGl(MemoryBudget& memory);
    // Decodes every texture of demo (in order) and uploads it, then builds
    // every program.
    DocumentGl(Demo& demo, MemoryBudget& memory);
    // The same, with decodedAhead[i] the image of demo.textures[i] already
    // decoded (an empty one, or a texture past the end, is decoded here).
    // Every texture that decodes is named at once, whenever its pixels go.
    DocumentGl(Demo& demo, MemoryBudget& memory, std::vector<DecodedImage> decodedAhead,
               MakeGl upload);
    ~DocumentGl();
    DocumentGl(const DocumentGl&) = delete;
    DocumentGl& operator=(const DocumentGl&) = delete;

    // The document it was built from; none for an empty owner.
    Demo* demo() const { return demo_; }
    // The budget its textures and outputs are reserved from.
    MemoryBudget& memory() const { return memory_; }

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
    // Makes image (an image file for texture: another, or its own again)
    // texture's picture under its GL name, through the checks every image
    // passes; why not, when it cannot, and then the old picture stays. An
    // upload under way for texture is dropped either way. The binding of the
    // active texture unit is left as it was.
    std::string replaceImage(Texture& texture, const ByteBuffer& image);
    // Starts making decoded (an image file for texture decoded off the frame
    // loop) texture's picture in bands of rows, advanceUploads giving GL a
    // few each frame, while texture's GL name goes on showing the picture
    // before; an upload under way for texture is dropped. Why not, when the
    // image's size or the memory budget refuse it.
    std::string startUpload(Texture& texture, DecodedImage decoded);
    // Gives GL the next rows of the uploads under way, as many as bytes
    // holds (at least a row when one is under way). Returns the textures
    // whose last row went in: each shows its new picture from now on, under
    // a new GL name; the name it had is deleted with what was forgotten, once
    // the frame is drawn. The binding of the active unit is left as it was.
    std::vector<Texture*> advanceUploads(size_t bytes);
    // Whether an upload started for texture is still under way; replaceImage,
    // forget and the destructor drop it.
    bool uploading(const Texture& texture) const;
    void dropUpload(const Texture& texture);
    // The GL name an input stands for: its image's, or the bare number; 0
    // for none and for the music, which is no texture of the document.
    uint32_t textureName(const TextureInput& input);
    // The document texture whose GL name is name, or none.
    Texture* textureNamed(uint32_t name) const;
    // The copies of images that ShaderToy programs read (render/ShaderToyImages.h).
    ShaderToyImages& shaderToyImages() { return shaderToyImages_; }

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
    // A texture name no longer the picture of any texture, deleted (with its
    // ShaderToy copy) once the frame is drawn.
    void retire(uint32_t name);

    MemoryBudget& memory_;
    Demo* demo_ = nullptr;
    // Made at the first upload; destroyed after every texture is unloaded.
    std::unique_ptr<StorageThread> storage_;
    std::unordered_map<const ShaderProgram*, ProgramGl> programs_;
    std::unordered_map<const Effect*, EffectGl> effects_;
    std::unordered_map<Texture*, TextureGl> textures_;
    std::vector<ProgramGl> forgottenPrograms_;
    std::vector<EffectGl> forgottenEffects_;
    std::vector<TextureGl> forgottenTextures_;
    ShaderToyImages shaderToyImages_;
};
