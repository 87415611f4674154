// An image texture's GL side: its name, its charge against the memory
// budget (the document's, passed to every function here), the decoded image waiting for its upload and a new picture on its
// way to GL in bands; decoded and deleted by render/TextureDecode.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include "render/GlTexture.h"
#include "render/ImageDecode.h"

struct ByteBuffer;
struct Texture;
class MemoryBudget;

// A new picture for an image texture on its way to GL a band of rows at a
// time, so no frame waits for the whole of it (one glTexImage2D of an
// 8192 x 8192 image stops llvmpipe for seconds). The rows go into a texture
// of their own, the spare, while the texture's name goes on showing the
// picture before; the spare becomes the texture once its last row is in.
// The spare's storage is made by a StorageThread when there is one (storage
// until it is done), on the frame loop otherwise.
struct BandedUpload {
    std::shared_ptr<StorageThread::Request> storage;
    uint32_t spare = 0;
    DecodedImage image;
    int rowsDone = 0;
    // The spare's pixels and the image's, from the memory budget.
    size_t reserved = 0;

    bool underWay() const { return spare != 0 || storage; }
};

// An image texture's GL name and the bytes of the budget it holds. pending
// holds the decoded image until its pixels are given to GL; upload, a new
// picture while it is given to GL.
struct TextureGl {
    uint32_t id = 0;
    size_t charged = 0;
    DecodedImage pending;
    BandedUpload upload;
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

// Decodes texture.image into gl (and texture's size); refusals print one line.
// An image already decoded from texture.image (ahead, on another thread) is
// taken from ahead instead of decoding again. Made AtFirstUse, the image
// waits in gl.pending, under its reserved name, for uploadPendingTexture.
void decodeTexture(Texture& texture, TextureGl& gl, MemoryBudget& budget,
                   DecodedImage* ahead = nullptr, MakeGl upload = MakeGl::AtOnce);
// Decodes image, another image file for texture, through the same checks as
// any image, and makes it texture's picture under the GL name texture
// already has (a new one when it has none), so the effects and numbers that
// name it keep it. Why it cannot, when it does not decode or does not fit;
// texture and gl are then left as they were. Binds the texture on the active
// unit.
std::string redecodeTexture(Texture& texture, TextureGl& gl, MemoryBudget& budget,
                            const ByteBuffer& image);
// For an image file decoded off the GL thread (BackgroundDecode) while the
// texture keeps its picture: why its header refuses it (it does not read,
// declares a size GL cannot take, or its decoding would not fit what is left
// of the memory budget), or empty, with the format to decode it as and the
// memory the decode holds while it runs, for the caller to reserve.
std::string backgroundDecodeRefusal(const ByteBuffer& image, const MemoryBudget& budget,
                                    ImageFormat* format, size_t* working);
// Starts giving decoded, decoded off the GL thread, to GL in bands
// (continueBandedUpload) after the checks every image passes; the memory
// budget must hold the spare and the image besides the picture shown
// meanwhile. The spare's storage comes from storage when it runs. An upload
// already under way for gl is dropped first. Why not, when it cannot; gl is
// then left with no upload. May bind the spare on the active unit.
std::string beginBandedUpload(TextureGl& gl, MemoryBudget& budget, DecodedImage decoded,
                              StorageThread* storage);
// Gives GL the upload's next rows, as many as *bytes holds (at least one),
// and takes what they hold off *bytes; nothing while the spare's storage is
// being made. True once the last row is in: the
// spare is then gl's name and texture's size that of its picture, and
// *replaced the name it had (0 for none), which a draw list of the frame
// may still name. Binds the spare on the active unit.
bool continueBandedUpload(Texture& texture, TextureGl& gl, MemoryBudget& budget, size_t* bytes,
                          uint32_t* replaced);
// Deletes the upload's spare (never shown) and gives back what it holds.
void dropBandedUpload(TextureGl& gl, MemoryBudget& budget);
// Gives a pending image's pixels to GL; binds the texture on the active unit.
void uploadPendingTexture(TextureGl& gl);
// Deletes gl's texture and any upload under way for it.
void unloadTexture(TextureGl& gl, MemoryBudget& budget);
