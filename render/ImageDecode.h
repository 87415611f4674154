// Decoding an image file into the pixel layout every image texture is made
// from, without GL, so it can run on any thread: start-up decodes the
// built-in production's cards on worker threads while the window and the GL
// context come up, and an image file changed on disk is decoded on a thread
// of its own while the frames go on; the GL thread only uploads what they
// made.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include "document/ImageHeader.h"

struct SDL_Surface;

// A decoded image as a 32-bit surface whose pixels lie in memory as alpha,
// blue, green, red on a little-endian host (render/GlTexture.cpp); or none.
class DecodedImage {
public:
    DecodedImage() = default;
    explicit DecodedImage(SDL_Surface* rgba) : surface_(rgba) {}
    ~DecodedImage();
    DecodedImage(DecodedImage&& other) noexcept;
    DecodedImage& operator=(DecodedImage&& other) noexcept;
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    bool empty() const { return surface_ == nullptr; }
    int width() const;
    int height() const;
    const void* pixels() const;

private:
    SDL_Surface* surface_ = nullptr;
};

// The bytes decoded by the decoder of format, in the texture layout; none
// when they do not decode. The caller has checked the size the header
// declares: decoders allocate the whole picture from it first.
DecodedImage decodeImageAs(ImageFormat format, const void* bytes, size_t size);

// For decoding on another thread ahead of the GL thread: the image decoded
// when its header reads and declares a size that fits the largest texture
// any GL takes and budgetLimit, the limit of the document memory budget
// (read on the starting thread: a worker never touches the budget); none
// otherwise, and the GL thread then decodes it (and reports a refusal) as it
// always does. Call prepareDecoder on the starting thread first.
DecodedImage decodeImageAhead(const void* bytes, size_t size, size_t budgetLimit);

// Brings up the decoder decodeImageAhead will use for the image, which the
// decoders would otherwise each do on first use, from whatever thread.
void prepareDecoder(const void* bytes, size_t size);

// What decoding a width x height image holds while it runs: the decoder's own
// picture and its copy in the texture layout (SIZE_MAX when it does not fit).
size_t decodeWorkingBytes(int64_t width, int64_t height);

// One image decoded as format on a thread of its own, at low priority so the
// frame loop comes first. Call prepareDecoder for the bytes first. A decode
// dropped before it ends is left to finish alone (a decoder cannot be
// stopped half way), and what it makes is freed then; nothing waits for it.
class BackgroundDecode {
public:
    BackgroundDecode(std::shared_ptr<const std::string> bytes, ImageFormat format);
    ~BackgroundDecode();
    BackgroundDecode(const BackgroundDecode&) = delete;
    BackgroundDecode& operator=(const BackgroundDecode&) = delete;

    bool done() const { return shared_->done.load(std::memory_order_acquire); }
    // The image once done (empty when the bytes did not decode).
    DecodedImage take();

private:
    struct Shared {
        std::atomic<bool> done{false};
        DecodedImage image;
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
