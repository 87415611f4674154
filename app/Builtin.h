// The production played when there is no content.dat.
#pragma once
#include <memory>

struct Demo;

// The built-in production as plain data: its two cards are its first
// textures ("resources\intro.png" and "resources\outro.png", their PNG bytes
// as the image), so the Texture Manager lists them and Save stores them.
std::unique_ptr<Demo> buildBuiltinProduction();
