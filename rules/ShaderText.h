// Text handling of the shader editor that needs no GUI: the header that lets
// ShaderToy image shaders run unchanged on this engine, and the fragment
// shader a new program starts from.
#pragma once
#include <string>

// Declares ShaderToy's uniforms with ShaderToy's types, the four channels as
// real samplers, "beat" and "sound", and a main() that calls the shader's
// own mainImage through a prototype, so any parameter names compile. Ends
// with an empty line.
extern const char shaderToyHeader[];

// True when text starts with the header above or with one of the headers
// that earlier versions of the editor inserted (which mapped the ShaderToy
// names onto "beat", "resolution" and "tex".."tex3" with macros).
bool startsWithShaderToyHeader(const char* text);

// The header followed by text, or text unchanged when it already starts with
// a ShaderToy header.
// A byte-order mark at the start of text is dropped first.
std::string withShaderToyHeader(const std::string& text);

// Text without a byte-order mark at its start or right after a ShaderToy
// header at its start: where a pasted file's mark lands, and where the
// compiler would silently lose everything after it.
std::string withoutByteOrderMark(std::string text);

// What "New" gives a program's fragment shader: it compiles with the built-in
// vertex shader and draws rings that move with "beat", brighten with "sound"
// and fill "resolution", so a new program shows a picture before any typing.
extern const char newFragmentTemplate[];
