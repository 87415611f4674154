// Buffer: one screen-sized RGBA frame.
#include "document/Buffer.h"
#include "app/ScreenSize.h"

Buffer::Buffer() : pixels(nullptr), size(screenSize->width * screenSize->height * 4) {
    pixels = new unsigned char[size > 0 ? size : 0]();
}

Buffer::~Buffer() { delete[] pixels; }
