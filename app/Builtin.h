// The production played when there is no content.dat.
#pragma once
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>
#include "render/ImageDecode.h"

struct Demo;

// The built-in production as plain data: its two cards are its first
// textures ("resources\intro.png" and "resources\outro.png", their PNG bytes
// as the image), so the Texture Manager lists them and Save stores them.
std::unique_ptr<Demo> buildBuiltinProduction();

// The two cards decoded on worker threads, one each: decoding them takes
// longer than bringing up the window and the GL context, so start-up starts
// this first and takes the images when it builds the production's GL side.
class BuiltinCards {
public:
    BuiltinCards() = default;
    ~BuiltinCards();
    BuiltinCards(const BuiltinCards&) = delete;
    BuiltinCards& operator=(const BuiltinCards&) = delete;

    // budgetLimit: the limit of the memory budget the cards will be
    // charged to, which the workers check their sizes against.
    void start(size_t budgetLimit);
    // Waits for the workers: the images in the order of the production's
    // textures, for DocumentGl's constructor; none when never started.
    std::vector<DecodedImage> take();

private:
    void join();

    std::vector<DecodedImage> images_;
    std::vector<std::thread> workers_;
};
