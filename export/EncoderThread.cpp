// The frame hand-over between the render thread and the encoding thread:
// two queues of block pointers under one mutex. The sink is only ever
// called from the encoding thread until that thread has been joined.
#include "export/EncoderThread.h"
#include <new>
#include <system_error>
#include "export/FrameSink.h"

EncoderThread::EncoderThread(FrameSink& sink, size_t frameBytes, int blocks) : sink(sink) {
    // Frames of a large export are large: a pool that does not fit is reported, not thrown.
    for (int i = 0; i < blocks && !outOfMemory; ++i) {
        storage.emplace_back(new (std::nothrow) uint8_t[frameBytes]);
        outOfMemory = !storage.back();
        if (!outOfMemory) freeBlocks.push_back(storage.back().get());
    }
    failed = outOfMemory;
    if (outOfMemory) return;
    // The thread's stack is an allocation too; one that fails is reported as the pool is.
    try {
        worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        outOfMemory = failed = noThread = true;
    }
}

EncoderThread::~EncoderThread() {
    stop();
}

void EncoderThread::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !queued.empty(); });
        if (queued.empty()) return;
        uint8_t* block = queued.front();
        queued.pop_front();
        bool ok = !failed;
        if (ok) {
            lock.unlock();
            ok = sink.writeFrame(block);
            lock.lock();
        }
        failed = failed || !ok;
        freeBlocks.push_back(block);
        changed.notify_all();
    }
}

uint8_t* EncoderThread::acquire() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return failed || !freeBlocks.empty(); });
    if (failed) return nullptr;
    uint8_t* block = freeBlocks.front();
    freeBlocks.pop_front();
    return block;
}

void EncoderThread::submit(uint8_t* block) {
    std::lock_guard<std::mutex> lock(mutex);
    queued.push_back(block);
    changed.notify_all();
}

bool EncoderThread::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock,
                     [this] { return queued.empty() && freeBlocks.size() == storage.size(); });
    }
    stop();
    return !failed && sink.finish();
}

void EncoderThread::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queued.clear();
        changed.notify_all();
    }
    if (worker.joinable()) worker.join();
}
