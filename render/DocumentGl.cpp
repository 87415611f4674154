// DocumentGl: the maps from document objects to their GL objects, made on
// first use and deleted together.
#include "render/DocumentGl.h"
#include <GL/glew.h>
#include <memory>
#include <utility>
#include "document/Demo.h"
#include "render/EffectDraw.h"
#include "render/EffectTarget.h"

DocumentGl::DocumentGl(MemoryBudget& memory) : memory_(memory), shaderToyImages_(memory) {}

DocumentGl::DocumentGl(Demo& demo, MemoryBudget& memory)
    : DocumentGl(demo, memory, std::vector<DecodedImage>(), MakeGl::AtOnce) {}

DocumentGl::DocumentGl(Demo& demo, MemoryBudget& memory, std::vector<DecodedImage> decodedAhead,
                       MakeGl upload)
    : memory_(memory), demo_(&demo), shaderToyImages_(memory) {
    // The index counts every entry of demo.textures, repeated ones too, so decodedAhead[i] stays
    // paired with demo.textures[i]. With textures A, A, B the second A is skipped below, yet B
    // still takes decodedAhead[2].
    size_t index = 0;
    for (Texture* texture : demo.textures) {
        DecodedImage* ahead = index < decodedAhead.size() ? &decodedAhead[index] : nullptr;
        ++index;
        if (textures_.count(texture)) continue;
        decodeTexture(*texture, textures_[texture], memory_, ahead, upload);
    }
    // For another upload mode no program is built here; program() then builds each one when it is
    // first asked for.
    if (upload == MakeGl::AtOnce)
        for (ShaderProgram* shader : demo.shaders) program(*shader);
}

// The ShaderToy copies go after this body, when the member goes.
DocumentGl::~DocumentGl() {
    // Runs first, while storage_ and shaderToyImages_ still exist, since it uses both. The loops
    // below then take only objects still in the maps; a forgotten one has left its map, so nothing
    // is destroyed twice.
    deleteForgotten();
    for (auto& entry : effects_) {
        destroyQuad(entry.second);
        destroyOutput(entry.second, memory_);
    }
    for (auto& entry : programs_) destroyProgram(entry.second);
    for (auto& entry : textures_) unloadTexture(entry.second, memory_);
}

ProgramGl& DocumentGl::program(const ShaderProgram& shader) {
    const auto found = programs_.find(&shader);
    if (found != programs_.end()) return found->second;
    // The reference stays valid as further programs are added, because an unordered_map moves no
    // elements when it rehashes; only erasing this entry, as forget does, ends it.
    ProgramGl& gl = programs_[&shader];
    buildProgram(gl, shader);
    return gl;
}

void DocumentGl::rebuild(const ShaderProgram& shader) {
    ProgramGl& gl = program(shader);
    compileProgram(gl, shader);
    linkProgram(gl);
}

void DocumentGl::compileOnly(const ShaderProgram& shader) {
    compileProgram(program(shader), shader);
}

EffectGl& DocumentGl::effect(const Effect& effect) { return effects_[&effect]; }

TextureGl& DocumentGl::texture(Texture& texture) {
    const auto found = textures_.find(&texture);
    // An entry can exist with its pixels still pending, decoded but not yet given to GL. That one
    // goes on to the upload below instead of being returned as it is.
    if (found != textures_.end() && found->second.pending.empty()) return found->second;
    // Asked for in the middle of binding a draw's inputs: the unit bound
    // last must keep its texture.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    TextureGl& gl = textures_[&texture];
    if (found == textures_.end())
        decodeTexture(texture, gl, memory_);
    else
        uploadPendingTexture(gl);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return gl;
}

std::string DocumentGl::replaceImage(Texture& target, const ByteBuffer& image) {
    TextureGl& gl = texture(target);
    // Dropped before the new image is tried, so a refused image also ends the upload.
    dropBandedUpload(gl, memory_);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    std::string refusal;
    if (textureStorageIsFixed(gl.id)) {
        // A picture a banded upload made cannot change its size: the image
        // gets a name of its own, and this one goes once the frame is drawn.
        TextureGl fresh;
        // The current charge travels with the fresh record, so the budget counts this texture
        // once, not twice. It is copied back below whether or not the image was accepted.
        fresh.charged = gl.charged;
        refusal = redecodeTexture(target, fresh, memory_, image);
        if (refusal.empty()) {
            // Must come before gl.id is overwritten, or the old name would be lost and never
            // deleted.
            retire(gl.id);
            gl.id = fresh.id;
        }
        gl.charged = fresh.charged;
    } else {
        refusal = redecodeTexture(target, gl, memory_, image);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    // ShaderToy programs get a copy made from the new picture.
    if (refusal.empty()) shaderToyImages_.forget(gl.id);
    return refusal;
}

std::string DocumentGl::startUpload(Texture& target, DecodedImage decoded) {
    TextureGl& gl = texture(target);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Made once and kept. From then on deleteForgotten also hands its texture names to this
    // thread.
    if (!storage_) storage_ = std::make_unique<StorageThread>();
    std::string refusal = beginBandedUpload(gl, memory_, std::move(decoded), storage_.get());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return refusal;
}

std::vector<Texture*> DocumentGl::advanceUploads(size_t bytes) {
    std::vector<Texture*> done;
    // -1 means the binding has not been read yet. With no upload under way, the call neither
    // queries nor changes GL state.
    GLint bound = -1;
    for (auto& entry : textures_) {
        TextureGl& gl = entry.second;
        if (!gl.upload.underWay()) continue;
        if (bound < 0) glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        uint32_t replaced = 0;
        // The allowance is passed by address, so all uploads of this call share one count of bytes
        // instead of getting that many each.
        if (!continueBandedUpload(*entry.first, gl, memory_, &bytes, &replaced)) continue;
        done.push_back(entry.first);
        retire(replaced);
    }
    if (bound >= 0) glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return done;
}

bool DocumentGl::uploading(const Texture& target) const {
    // The map's key type is a non-const pointer, hence the cast; the lookup uses only the address
    // and leaves the texture alone.
    const auto found = textures_.find(const_cast<Texture*>(&target));
    return found != textures_.end() && found->second.upload.underWay();
}

void DocumentGl::dropUpload(const Texture& target) {
    const auto found = textures_.find(const_cast<Texture*>(&target));
    if (found != textures_.end()) dropBandedUpload(found->second, memory_);
}

uint32_t DocumentGl::textureName(const TextureInput& input) {
    switch (input.kind) {
    case TextureInputKind::None:
    case TextureInputKind::Music: return 0;
    // This can decode or upload the texture, so asking for a name may do GL work and needs the
    // context current.
    case TextureInputKind::Image: return texture(*input.texture).id;
    case TextureInputKind::Bare: return input.name;
    }
    return 0;
}

Texture* DocumentGl::textureNamed(uint32_t name) const {
    // 0 names no texture in GL, so it must not match an entry whose id is 0.
    if (name == 0) return nullptr;
    for (const auto& entry : textures_)
        if (entry.second.id == name) return entry.first;
    return nullptr;
}

void DocumentGl::forget(const Texture& texture) {
    const auto found = textures_.find(const_cast<Texture*>(&texture));
    if (found == textures_.end()) return;
    // The whole record moves, its budget charge included, so deleteForgotten can give the memory
    // back later. The entry is erased because keys are addresses: a new texture allocated at the
    // same address would otherwise inherit this picture.
    forgottenTextures_.push_back(std::move(found->second));
    textures_.erase(found);
}

void DocumentGl::forget(const ShaderProgram& shader) {
    const auto found = programs_.find(&shader);
    if (found == programs_.end()) return;
    forgottenPrograms_.push_back(std::move(found->second));
    programs_.erase(found);
}

void DocumentGl::forget(const Effect& effect) {
    const auto found = effects_.find(&effect);
    if (found == effects_.end()) return;
    forgottenEffects_.push_back(found->second);
    effects_.erase(found);
}

void DocumentGl::retire(uint32_t name) {
    // Only the name is filled in. In replaceImage the charge stays with the live record, which
    // goes on serving the texture.
    TextureGl old;
    old.id = name;
    forgottenTextures_.push_back(std::move(old));
}

void DocumentGl::deleteForgotten() {
    // The copies are forgotten while the record still holds its names. GL may hand a deleted name
    // out again, and a copy left under it would then be taken for the new texture's.
    for (EffectGl& gl : forgottenEffects_) {
        // An output may have been read as a bare texture name.
        shaderToyImages_.forget(gl.outputTexture);
        shaderToyImages_.forget(gl.spareTexture);
        destroyQuad(gl);
        destroyOutput(gl, memory_);
    }
    for (ProgramGl& gl : forgottenPrograms_) destroyProgram(gl);
    for (TextureGl& gl : forgottenTextures_) {
        shaderToyImages_.forget(gl.id);
        // Off the frame loop where a thread can take it.
        if (storage_) {
            storage_->deleteTexture(gl.id);
            // The thread now owns the name. Zeroing it keeps unloadTexture from deleting it a
            // second time, while that call still settles the rest of the record with the budget.
            gl.id = 0;
        }
        unloadTexture(gl, memory_);
    }
    // Emptied so that the next call, from the frame loop or the destructor, does not delete the
    // same objects again.
    forgottenEffects_.clear();
    forgottenPrograms_.clear();
    forgottenTextures_.clear();
}
