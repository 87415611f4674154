// Making GL textures: every texture the system creates comes from
// createTexture, with nearest filtering, clamped coordinates and a single
// level. A decoded image arrives as a 32-bit surface whose pixels lie in
// memory as alpha, blue, green, red on a little-endian host
// (render/ImageDecode.h), so a shader reads an image colour as v.abgr and the
// image's top row at t = 0.
#include "render/GlTexture.h"
#include <GL/glew.h>

uint32_t createTexture(int width, int height, const void* pixels, int wrap) {
    GLuint name = 0;
    glGenTextures(1, &name);
    defineTexture(name, width, height, pixels, wrap);
    return name;
}

void defineTexture(uint32_t name, int width, int height, const void* pixels, int wrap) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void defineTextureRows(uint32_t name, int width, int firstRow, int rows, const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void deleteTexture(uint32_t name) {
    if (name == 0) return;
    glDeleteTextures(1, &name);
}

// GL_CLAMP is gone from core profiles; with nearest filtering, clamping to the
// edge texels samples the same.
int clampWrapMode() { return GL_CLAMP_TO_EDGE; }

bool textureStorageIsFixed(uint32_t name) {
    if (name == 0) return false;
    GLint bound = 0, fixed = GL_FALSE;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &fixed);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return fixed == GL_TRUE;
}

// The context shares the frame loop's names and is current only on the
// thread, through the same window (SDL has Xlib serve several threads).
StorageThread::StorageThread() {
    window_ = SDL_GL_GetCurrentWindow();
    SDL_GLContext frameLoop = SDL_GL_GetCurrentContext();
    if (!window_ || !frameLoop || !glTexStorage2D) return;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    context_ = SDL_GL_CreateContext(window_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(window_, frameLoop);
    if (context_) thread_ = std::thread([this] { serve(); });
}

StorageThread::~StorageThread() {
    if (!context_) return;
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
    for (const std::shared_ptr<Request>& left : queue_) {
        std::lock_guard<std::mutex> hold(left->lock);
        if (left->width == 0) ::deleteTexture(left->name);
        left->name = 0;
        left->done = true;
    }
    SDL_GL_DeleteContext(context_);
}

std::shared_ptr<StorageThread::Request> StorageThread::request(int width, int height) {
    if (!context_) return nullptr;
    auto made = std::make_shared<Request>();
    made->width = width;
    made->height = height;
    {
        std::lock_guard<std::mutex> hold(queueLock_);
        queue_.push_back(made);
    }
    queued_.notify_one();
    return made;
}

void StorageThread::deleteTexture(uint32_t name) {
    if (name == 0) return;
    auto doomed = std::make_shared<Request>();
    doomed->name = name;
    std::lock_guard<std::mutex> hold(queueLock_);
    queue_.push_back(doomed);
    queued_.notify_one();
}

bool StorageThread::done(Request& request) {
    std::lock_guard<std::mutex> hold(request.lock);
    return request.done;
}

void StorageThread::drop(Request& request) {
    std::lock_guard<std::mutex> hold(request.lock);
    request.dropped = true;
    ::deleteTexture(request.name);
    request.name = 0;
}

namespace {
// A texture of the request's size on the thread's context, finished before
// the frame loop's context may use it; 0 when GL refuses it.
uint32_t makeStorage(int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampWrapMode());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampWrapMode());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        ::deleteTexture(name);
        name = 0;
    }
    glFinish();
    return name;
}
}  // namespace

void StorageThread::serve() {
    SDL_GL_MakeCurrent(window_, context_);
    for (;;) {
        std::shared_ptr<Request> next;
        {
            std::unique_lock<std::mutex> hold(queueLock_);
            queued_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            next = queue_.front();
            queue_.pop_front();
        }
        if (next->width == 0) {
            ::deleteTexture(next->name);
            glFinish();
            continue;
        }
        bool dropped = false;
        {
            std::lock_guard<std::mutex> hold(next->lock);
            dropped = next->dropped;
        }
        const uint32_t name = dropped ? 0 : makeStorage(next->width, next->height);
        std::lock_guard<std::mutex> hold(next->lock);
        next->done = true;
        if (next->dropped) {
            ::deleteTexture(name);
            glFinish();
        } else {
            next->name = name;
        }
    }
    SDL_GL_MakeCurrent(window_, nullptr);
    // SDL keeps per-thread data for a thread it did not start until told.
    SDL_TLSCleanup();
}
