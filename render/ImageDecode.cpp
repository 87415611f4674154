// Image decoding apart from GL: SDL_image's decoder for the format the header
// names, then a blit into the texture layout; at once, or on a thread.
#include "render/ImageDecode.h"
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdint>
#include <utility>
#include "document/MemoryBudget.h"

namespace {

// No GL takes a larger side (GL_MAX_TEXTURE_SIZE is 16384 on the largest
// current parts); the GL thread checks the real limit.
constexpr int64_t largestSideAnyGlTakes = 32768;

// The loaders leave the stream open, so the caller closes it on success and failure alike. Unknown
// gives null, the same as a failed decode.
SDL_Surface* decodeAs(ImageFormat format, SDL_RWops* stream) {
    switch (format) {
        case ImageFormat::Png: return IMG_LoadPNG_RW(stream);
        case ImageFormat::Jpeg: return IMG_LoadJPG_RW(stream);
        case ImageFormat::Gif: return IMG_LoadGIF_RW(stream);
        case ImageFormat::Bmp: return IMG_LoadBMP_RW(stream);
        case ImageFormat::Pnm: return IMG_LoadPNM_RW(stream);
        case ImageFormat::Webp: return IMG_LoadWEBP_RW(stream);
        case ImageFormat::Tiff: return IMG_LoadTIF_RW(stream);
        case ImageFormat::Qoi: return IMG_LoadQOI_RW(stream);
        case ImageFormat::Unknown: break;
    }
    return nullptr;
}

// A blit, not a conversion: the decoded surface's blend mode applies, so an
// image with alpha arrives premultiplied onto the zero-filled surface.
SDL_Surface* inTextureLayout(SDL_Surface* decoded) {
    // The masks put red in the top byte: red 0x11, green 0x22, blue 0x33, alpha 0x44 is the value
    // 0x11223344.
    SDL_Surface* rgba = SDL_CreateRGBSurface(0, decoded->w, decoded->h, 32, 0xFF000000,
                                             0x00FF0000, 0x0000FF00, 0x000000FF);
    // For example, a red of 200 at alpha 128 blends over zero to about 100, and alpha stays 128.
    if (rgba) SDL_BlitSurface(decoded, nullptr, rgba, nullptr);
    return rgba;
}

// 0 stands for a format with no library to load, and prepareDecoder then skips IMG_Init.
int initFlag(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return IMG_INIT_PNG;
        case ImageFormat::Jpeg: return IMG_INIT_JPG;
        case ImageFormat::Webp: return IMG_INIT_WEBP;
        case ImageFormat::Tiff: return IMG_INIT_TIF;
        default: return 0;
    }
}

// The header may be used only when this returns true. The upper bound is there because SDL takes
// the size as an int.
bool readsAhead(const void* bytes, size_t size, ImageHeader* header) {
    return size > 0 && size <= size_t(INT32_MAX) && readImageHeader(bytes, size, header);
}

}  // namespace

DecodedImage::~DecodedImage() { SDL_FreeSurface(surface_); }

DecodedImage::DecodedImage(DecodedImage&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)) {}

DecodedImage& DecodedImage::operator=(DecodedImage&& other) noexcept {
    // Without this check a self-move would free the surface and then keep the dangling pointer.
    if (this != &other) {
        SDL_FreeSurface(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
    }
    return *this;
}

int DecodedImage::width() const { return surface_ ? surface_->w : 0; }
int DecodedImage::height() const { return surface_ ? surface_->h : 0; }
const void* DecodedImage::pixels() const { return surface_ ? surface_->pixels : nullptr; }

DecodedImage decodeImageAs(ImageFormat format, const void* bytes, size_t size) {
    if (size == 0 || size > size_t(INT32_MAX)) return DecodedImage();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, int(size));
    if (!stream) return DecodedImage();
    SDL_Surface* decoded = decodeAs(format, stream);
    SDL_RWclose(stream);
    if (!decoded) return DecodedImage();
    // Decoded and converted pixels exist together here, which is why decodeWorkingBytes counts two
    // pictures. If the second surface cannot be made, the image is empty.
    DecodedImage image(inTextureLayout(decoded));
    SDL_FreeSurface(decoded);
    return image;
}

DecodedImage decodeImageAhead(const void* bytes, size_t size, size_t budgetLimit) {
    ImageHeader header;
    if (!readsAhead(bytes, size, &header)) return DecodedImage();
    // An empty refusal means the size is accepted. Asking before decoding keeps an oversized
    // picture from being allocated at all.
    if (!imageSizeRefusal(header.width, header.height, largestSideAnyGlTakes, budgetLimit)
             .empty())
        return DecodedImage();
    return decodeImageAs(header.format, bytes, size);
}

void prepareDecoder(const void* bytes, size_t size) {
    ImageHeader header;
    if (!readsAhead(bytes, size, &header)) return;
    if (const int flag = initFlag(header.format)) IMG_Init(flag);
}

// Saturates instead of wrapping: 4,000,000 bytes for one picture give 8,000,000, but anything
// above half of SIZE_MAX gives SIZE_MAX, which no real budget can grant.
size_t decodeWorkingBytes(int64_t width, int64_t height) {
    const size_t one = rgbaBytes(width, height);
    return one > SIZE_MAX / 2 ? SIZE_MAX : 2 * one;
}

BackgroundDecode::BackgroundDecode(std::shared_ptr<const std::string> bytes, ImageFormat format)
    : shared_(std::make_shared<Shared>()) {
    // The lambda holds its own references to the result and the bytes, never this, so it can
    // outlive the object.
    thread_ = std::thread([shared = shared_, bytes = std::move(bytes), format] {
        // On Linux a thread id limits this to the calling thread; 19 is the lowest priority,
        // leaving the processor to the frame loop.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        shared->image = decodeImageAs(format, bytes->data(), bytes->size());
        // Stored last, with release order, so a thread that acquires true also sees the finished
        // image.
        shared->done.store(true, std::memory_order_release);
    });
}

BackgroundDecode::~BackgroundDecode() {
    // A finished thread joins at once; one still decoding is detached so that destruction does not
    // wait for it.
    if (done())
        thread_.join();
    else
        thread_.detach();
}

// Call only once done() is true, since no lock guards the image. A second call gets an empty one.
DecodedImage BackgroundDecode::take() { return std::move(shared_->image); }
