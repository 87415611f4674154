// An image texture's GL side: its name, its charge against the memory
// budget and the decoded image waiting for its upload; decoded and deleted
// by render/TextureDecode.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "render/ImageDecode.h"

struct ByteBuffer;
struct Texture;

// An image texture's GL name and the bytes of the budget it holds. pending
// holds the decoded image until its pixels are given to GL.
struct TextureGl {
    uint32_t id = 0;
    size_t charged = 0;
    DecodedImage pending;
};

// When a document's images reach GL and its programs are built.
enum class MakeGl {
    // As its GL side is built.
    AtOnce,
    // When each is first asked for (in practice by the warm-up): uploading a
    // screen-sized image touches as much fresh memory as it holds, and the
    // first compile of a process starts the compiler, neither of which a
    // starting program's first frame need wait for.
    AtFirstUse,
};

// Decodes texture.image into gl (and texture's size); refusals print one line.
// An image already decoded from texture.image (ahead, on another thread) is
// taken from ahead instead of decoding again. Made AtFirstUse, the image
// waits in gl.pending, under its reserved name, for uploadPendingTexture.
void decodeTexture(Texture& texture, TextureGl& gl, DecodedImage* ahead = nullptr,
                   MakeGl upload = MakeGl::AtOnce);
// Decodes image, another image file for texture, through the same checks as
// any image, and makes it texture's picture under the GL name texture
// already has (a new one when it has none), so the effects and numbers that
// name it keep it. Why it cannot, when it does not decode or does not fit;
// texture and gl are then left as they were. Binds the texture on the active
// unit.
std::string redecodeTexture(Texture& texture, TextureGl& gl, const ByteBuffer& image);
// For an image file decoded off the GL thread (BackgroundDecode) while the
// texture keeps its picture: why its header refuses it (it does not read,
// declares a size GL cannot take, or its decoding would not fit what is left
// of the memory budget), or empty, with the format to decode it as and the
// memory the decode holds while it runs, for the caller to reserve.
std::string backgroundDecodeRefusal(const ByteBuffer& image, ImageFormat* format,
                                    size_t* working);
// Makes decoded, decoded off the GL thread, texture's picture under its GL
// name, as redecodeTexture does; the binding of the active unit is left as
// it was.
std::string replaceDecodedTexture(Texture& texture, TextureGl& gl, DecodedImage decoded);
// Gives a pending image's pixels to GL; binds the texture on the active unit.
void uploadPendingTexture(TextureGl& gl);
void unloadTexture(TextureGl& gl);
