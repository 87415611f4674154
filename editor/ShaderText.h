// Text handling of the shader editor that needs no GUI: the header that lets
// ShaderToy-style shaders run on this engine's inputs, and copying a source
// into the editor's fixed-size text buffer.
#pragma once
#include <cstddef>
#include <string>

// Maps mainImage, iResolution, iTime, fragCoord and iChannel0..3 onto the
// engine's entry point and uniforms, and declares what they name. Ends with
// an empty line.
extern const char shaderToyHeader[];

// Copies text into buffer as a NUL-terminated string: up to its first NUL
// byte and at most size - 1 bytes.
void copyIntoBuffer(char* buffer, size_t size, const std::string& text);
