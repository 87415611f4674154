// Image textures: a Texture keeps its image file byte for byte; its GL
// texture and size are derived from those bytes here. Bytes that do not
// decode leave GL name 0 and size 0 x 0, and the texture is still listed and
// saved like any other.
//
// Decoders allocate the whole picture from the header before they look at
// the pixels, so the size an image declares is read and checked first (the
// largest texture GL takes, what is left of the document memory budget), and
// the image is then decoded by the decoder of the format that was read, never
// by one that guesses. Formats whose size cannot be read beforehand are not
// decoded. An image decoded ahead on another thread (render/ImageDecode.h)
// passes the same checks before it is uploaded; one decoded for a reload
// reaches GL in bands of rows over several frames (BandedUpload).
#include <GL/glew.h>
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include "document/ByteBuffer.h"
#include "document/Files.h"
#include "document/ImageHeader.h"
#include "document/MemoryBudget.h"
#include "document/Texture.h"
#include "render/TextureGl.h"
#include "render/GlTexture.h"
#include "render/ImageDecode.h"

namespace {

void refuse(const std::string& name, const std::string& why) {
    std::printf("Cannot decode image %s: %s\n", name.c_str(), why.c_str());
    std::fflush(stdout);
}

// Whether SDL_image would take the bytes for an image of some format, so a
// format refused for want of a readable size is told apart from bytes that
// are no image at all (which, as before, fail without a word).
bool looksLikeAnImage(SDL_RWops* stream) {
    using Check = int (*)(SDL_RWops*);
    static const Check checks[] = {IMG_isAVIF, IMG_isICO, IMG_isCUR, IMG_isBMP, IMG_isGIF,
                                   IMG_isJPG,  IMG_isJXL, IMG_isLBM, IMG_isPCX, IMG_isPNG,
                                   IMG_isPNM,  IMG_isSVG, IMG_isQOI, IMG_isTIF, IMG_isXCF,
                                   IMG_isXPM,  IMG_isXV,  IMG_isWEBP};
    for (Check check : checks)
        if (check(stream)) return true;
    return false;
}

int64_t maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// What the undo history holds gives way to an image of the document.
size_t budgetLeft(const MemoryBudget& budget) { return budget.available(); }

// Why the image must not be decoded (empty when it may be), and the format to
// decode it as.
std::string refusalBeforeDecoding(const ByteBuffer& image, SDL_RWops* stream,
                                  ImageFormat* format, size_t room) {
    ImageHeader header;
    if (!readImageHeader(image.bytes, image.size, &header))
        return looksLikeAnImage(stream) ? "its size cannot be read before decoding" : "";
    *format = header.format;
    return imageSizeRefusal(header.width, header.height, maxTextureSize(), room);
}

// Charges the image to the budget and gives it a texture name; its pixels go
// to GL now or wait in gl.pending (MakeGl).
void takeImage(DecodedImage decoded, Texture& texture, TextureGl& gl, MemoryBudget& budget,
               MakeGl upload) {
    const size_t bytes = rgbaBytes(decoded.width(), decoded.height());
    budget.reserve(bytes);
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        budget.release(bytes);
        return;
    }
    gl.id = name;
    gl.charged = bytes;
    texture.width = decoded.width();
    texture.height = decoded.height();
    if (upload == MakeGl::AtFirstUse)
        gl.pending = std::move(decoded);
    else
        defineTexture(name, decoded.width(), decoded.height(), decoded.pixels(), clampWrapMode());
}

// The image decoded from bytes that pass every check, or why not. What gl
// holds already goes if the new image is taken, so it counts as free room.
DecodedImage decodeChecked(const ByteBuffer& image, const TextureGl& gl,
                           const MemoryBudget& budget, std::string* refusal) {
    const size_t room = budgetLeft(budget) + gl.charged;
    SDL_RWops* stream = image.size == 0 || image.size > uint32_t(INT32_MAX)
                            ? nullptr
                            : SDL_RWFromConstMem(image.bytes, int(image.size));
    ImageFormat format = ImageFormat::Unknown;
    if (stream) *refusal = refusalBeforeDecoding(image, stream, &format, room);
    if (stream) SDL_RWclose(stream);
    DecodedImage decoded;
    if (stream && refusal->empty() && format != ImageFormat::Unknown)
        decoded = decodeImageAs(format, image.bytes, image.size);
    if (!decoded.empty())
        *refusal = imageSizeRefusal(decoded.width(), decoded.height(), maxTextureSize(), room);
    else if (refusal->empty())
        *refusal = "it does not decode as an image";
    return refusal->empty() ? std::move(decoded) : DecodedImage();
}

// Makes decoded texture's picture under gl's name; decoded has passed every
// check but the budget, which is taken here. Binds the texture on the active
// unit.
std::string takeDecoded(Texture& texture, TextureGl& gl, MemoryBudget& budget,
                        DecodedImage decoded) {
    const size_t bytes = rgbaBytes(decoded.width(), decoded.height());
    budget.release(gl.charged);
    if (!budget.reserve(bytes)) {
        budget.reserve(gl.charged);
        return "it does not fit in the memory left to the document";
    }
    gl.charged = bytes;
    gl.pending = DecodedImage();
    if (gl.id == 0) glGenTextures(1, &gl.id);
    if (gl.id == 0) {
        budget.release(bytes);
        gl.charged = 0;
        return "GL gives no texture name";
    }
    defineTexture(gl.id, decoded.width(), decoded.height(), decoded.pixels(), clampWrapMode());
    texture.width = decoded.width();
    texture.height = decoded.height();
    return std::string();
}

}  // namespace

std::string redecodeTexture(Texture& texture, TextureGl& gl, MemoryBudget& budget,
                            const ByteBuffer& image) {
    std::string refusal;
    DecodedImage decoded = decodeChecked(image, gl, budget, &refusal);
    if (decoded.empty()) return refusal;
    return takeDecoded(texture, gl, budget, std::move(decoded));
}

std::string backgroundDecodeRefusal(const ByteBuffer& image, const MemoryBudget& budget,
                                    ImageFormat* format, size_t* working) {
    SDL_RWops* stream = image.size == 0 || image.size > uint32_t(INT32_MAX)
                            ? nullptr
                            : SDL_RWFromConstMem(image.bytes, int(image.size));
    if (!stream) return "it does not decode as an image";
    std::string refusal = refusalBeforeDecoding(image, stream, format, SIZE_MAX);
    SDL_RWclose(stream);
    ImageHeader header;
    if (!refusal.empty() || !readImageHeader(image.bytes, image.size, &header))
        return refusal.empty() ? "it does not decode as an image" : refusal;
    *working = decodeWorkingBytes(header.width, header.height);
    // The picture shown until the new one is ready stays charged.
    const size_t room = budgetLeft(budget);
    if (*working <= room) return std::string();
    return "it declares " + std::to_string(header.width) + " x " +
           std::to_string(header.height) + " pixels, whose decoding takes " +
           std::to_string(*working >> 20) + " MiB, more than the " + std::to_string(room >> 20) +
           " MiB left of the document memory budget";
}

namespace {
// A spare made on the frame loop, where no StorageThread runs (or it could
// not make one).
uint32_t spareOnFrameLoop(int width, int height) {
    GLuint spare = 0;
    glGenTextures(1, &spare);
    if (spare != 0) defineTexture(spare, width, height, nullptr, clampWrapMode());
    return spare;
}
}  // namespace

std::string beginBandedUpload(TextureGl& gl, MemoryBudget& budget, DecodedImage decoded,
                              StorageThread* storage) {
    dropBandedUpload(gl, budget);
    if (decoded.empty()) return "it does not decode as an image";
    std::string refusal = imageSizeRefusal(decoded.width(), decoded.height(), maxTextureSize(),
                                           budgetLeft(budget));
    if (!refusal.empty()) return refusal;
    const size_t bytes = rgbaBytes(decoded.width(), decoded.height());
    // Until the last row is in, the picture shown stays besides the spare
    // and the image the rows come from.
    if (bytes > SIZE_MAX / 2 || !budget.reserve(2 * bytes))
        return "it does not fit in the memory left to the document besides the picture shown "
               "until it is ready";
    if (storage && storage->running())
        gl.upload.storage = storage->request(decoded.width(), decoded.height());
    else
        gl.upload.spare = spareOnFrameLoop(decoded.width(), decoded.height());
    if (!gl.upload.underWay()) {
        budget.release(2 * bytes);
        return "GL gives no texture name";
    }
    gl.upload.image = std::move(decoded);
    gl.upload.reserved = 2 * bytes;
    return std::string();
}

bool continueBandedUpload(Texture& texture, TextureGl& gl, MemoryBudget& budget, size_t* bytes,
                          uint32_t* replaced) {
    BandedUpload& upload = gl.upload;
    if (upload.storage) {
        if (!StorageThread::done(*upload.storage)) return false;
        upload.spare = upload.storage->name;
        upload.storage.reset();
        if (upload.spare == 0)
            upload.spare = spareOnFrameLoop(upload.image.width(), upload.image.height());
        if (upload.spare == 0) {
            dropBandedUpload(gl, budget);
            return false;
        }
    }
    if (!upload.underWay()) return false;
    const int width = upload.image.width(), height = upload.image.height();
    const size_t rowBytes = rgbaBytes(width, 1);
    const size_t fits = std::max<size_t>(1, *bytes / rowBytes);
    const int rows = int(std::min<size_t>(fits, size_t(height - upload.rowsDone)));
    const auto* first = static_cast<const uint8_t*>(upload.image.pixels()) +
                        rowBytes * size_t(upload.rowsDone);
    defineTextureRows(upload.spare, width, upload.rowsDone, rows, first);
    upload.rowsDone += rows;
    *bytes -= std::min(*bytes, rowBytes * size_t(rows));
    if (upload.rowsDone < height) return false;
    // The image is freed and the picture before goes: the spare alone stays
    // charged.
    budget.release(upload.reserved);
    budget.release(gl.charged);
    const size_t charged = rgbaBytes(width, height);
    gl.charged = budget.reserve(charged) ? charged : 0;
    *replaced = gl.id;
    gl.id = upload.spare;
    gl.pending = DecodedImage();
    // Giving back the pages of a picture this size stops the thread that
    // does it for tens of milliseconds here: not the frame loop's.
    std::thread([](DecodedImage) {}, std::move(upload.image)).detach();
    gl.upload = BandedUpload();
    texture.width = width;
    texture.height = height;
    return true;
}

void dropBandedUpload(TextureGl& gl, MemoryBudget& budget) {
    if (gl.upload.storage) StorageThread::drop(*gl.upload.storage);
    deleteTexture(gl.upload.spare);
    budget.release(gl.upload.reserved);
    gl.upload = BandedUpload();
}

void unloadTexture(TextureGl& gl, MemoryBudget& budget) {
    dropBandedUpload(gl, budget);
    deleteTexture(gl.id);
    budget.release(gl.charged);
    gl.id = 0;
    gl.charged = 0;
    gl.pending = DecodedImage();
}

void uploadPendingTexture(TextureGl& gl) {
    if (gl.pending.empty()) return;
    const DecodedImage image = std::move(gl.pending);
    defineTexture(gl.id, image.width(), image.height(), image.pixels(), clampWrapMode());
}

void decodeTexture(Texture& texture, TextureGl& gl, MemoryBudget& budget, DecodedImage* ahead,
                   MakeGl upload) {
    unloadTexture(gl, budget);
    texture.width = 0;
    texture.height = 0;
    const ByteBuffer* image = texture.image.get();
    // SDL refuses a memory stream of size 0; such an image simply does not decode.
    if (!image || image->size == 0 || image->size > uint32_t(INT32_MAX)) return;
    SDL_RWops* stream = SDL_RWFromConstMem(image->bytes, int(image->size));
    if (!stream) return;
    ImageFormat format = ImageFormat::Unknown;
    std::string refusal = refusalBeforeDecoding(*image, stream, &format, budgetLeft(budget));
    SDL_RWclose(stream);
    DecodedImage decoded;
    if (refusal.empty())
        decoded = ahead && !ahead->empty() ? std::move(*ahead)
                                           : decodeImageAs(format, image->bytes, image->size);
    // The decoder's own result is checked too: the texture is charged for
    // what it holds, whatever the header said.
    if (!decoded.empty())
        refusal = imageSizeRefusal(decoded.width(), decoded.height(), maxTextureSize(),
                                   budgetLeft(budget));
    if (!refusal.empty())
        refuse(texture.name, refusal);
    else if (!decoded.empty())
        takeImage(std::move(decoded), texture, gl, budget, upload);
}
