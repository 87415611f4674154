// The pair of functions that make and delete every GL texture of the system,
// and the thread that makes the storage of large ones off the frame loop.
#pragma once
#include <SDL.h>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// A 2D RGBA8 texture of width x height from pixels (rows first to last),
// nearest filtering, level 0 only, left bound on the active unit.
uint32_t createTexture(int width, int height, const void* pixels, int wrap);
// The same into a name reserved earlier with glGenTextures, so a texture can
// keep the name it was given while its pixels arrive later.
void defineTexture(uint32_t name, int width, int height, const void* pixels, int wrap);
// Gives rows firstRow .. firstRow + rows - 1 of a width-wide RGBA8 picture
// to texture name, defined before at its full size; pixels holds those rows
// only. Leaves name bound on the active unit.
void defineTextureRows(uint32_t name, int width, int firstRow, int rows, const void* pixels);
// Whether name's storage was made once for all (glTexStorage2D), so that
// its size can no longer change.
bool textureStorageIsFixed(uint32_t name);
// Deletes a texture made by createTexture; 0 (no texture) is left alone.
void deleteTexture(uint32_t name);

// The wrap mode every caller passes: clamps like GL_CLAMP with nearest
// filtering and is valid in core profiles.
int clampWrapMode();

// Texture storage made on a thread of its own, through a GL context that
// shares its names with the frame loop's. llvmpipe clears a texture's memory
// as it allocates it, and the kernel's faulting in 256 MiB of fresh pages for
// that takes seconds on these machines, while rows given to storage already
// there are a plain copy. glTexStorage2D takes no lock the frame loop's draws
// wait on (glTexImage2D does), so the frames go on meanwhile. One request is
// served at a time, in order.
class StorageThread {
public:
    // A request: the name of an immutable width x height RGBA8 texture with
    // the clamped wrap mode and nearest filtering, once done (0 when GL
    // could not make it); or, width 0, name to delete.
    struct Request {
        int width = 0;
        int height = 0;
        std::mutex lock;
        bool done = false;
        bool dropped = false;
        uint32_t name = 0;
    };

    // Made on the GL thread, its context current (and current again after).
    StorageThread();
    // Waits for the allocation under way; a name made for a dropped request
    // is deleted, and so is every name still to delete (on the caller's
    // context).
    ~StorageThread();
    StorageThread(const StorageThread&) = delete;
    StorageThread& operator=(const StorageThread&) = delete;

    // Whether a context of its own was had; requests are refused otherwise.
    bool running() const { return context_ != nullptr; }
    // Starts making a texture; none when the thread is not running.
    std::shared_ptr<Request> request(int width, int height);
    // Deletes name on the thread: giving back a large texture's memory
    // stops whoever does it for as long as making it.
    void deleteTexture(uint32_t name);
    // Whether the request is done (its name then belongs to the caller).
    static bool done(Request& request);
    // Gives the request up: its name, made or to be made, is deleted.
    static void drop(Request& request);

private:
    void serve();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<std::shared_ptr<Request>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};
