// Encoding runs beside rendering. The main thread reads each frame from GL
// straight into a free block of a small pool and queues it; the encoding
// thread converts and writes from that block and hands it back. The
// read-back is the only copy a frame makes, and at most a pool's worth of
// frames waits, so memory stays bounded however far rendering runs ahead.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FrameSink;

class EncoderThread {
public:
    EncoderThread(FrameSink& sink, size_t frameBytes, int blocks = 3);
    // False when the pool or the thread could not be allocated; acquire then gives null.
    bool ready() const { return !outOfMemory; }
    // When not ready: true when the pool was allocated but the thread could not start.
    bool threadMissing() const { return noThread; }
    ~EncoderThread();
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // A block to read the next frame into; waits while every block is
    // queued. Null once writing has failed.
    uint8_t* acquire();
    // Queues a block from acquire; frames are written in the order queued.
    void submit(uint8_t* block);
    // Waits for every queued frame and finishes the sink. False when a frame
    // or the finish failed; the sink's error says why.
    bool finish();
    // Stops without finishing, dropping what is still queued.
    void stop();

private:
    void run();

    FrameSink& sink;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::deque<uint8_t*> freeBlocks;
    std::deque<uint8_t*> queued;
    std::mutex mutex;
    std::condition_variable changed;
    bool failed = false;
    bool outOfMemory = false;
    bool noThread = false;
    bool stopping = false;
    std::thread worker;
};
