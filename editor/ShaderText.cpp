// The ShaderToy header and the bounded copy into the editor's text buffer.
#include "editor/ShaderText.h"
#include <cstring>

// The samplers of all four channels are declared: a mapped name without its
// declaration would fail to compile in any shader that uses it.
const char shaderToyHeader[] =
    "#version 150\n"
    "#define mainImage(X,Y) main()\n"
    "#define iResolution resolution\n"
    "#define iTime beat\n"
    "#define fragCoord (gl_FragCoord.xy)\n"
    "#define iChannel0 tex\n"
    "#define iChannel1 tex1\n"
    "#define iChannel2 tex2\n"
    "#define iChannel3 tex3\n"
    "uniform int sound;\n"
    "uniform float beat;\n"
    "uniform sampler2D tex;\n"
    "uniform sampler2D tex1;\n"
    "uniform sampler2D tex2;\n"
    "uniform sampler2D tex3;\n"
    "uniform vec2 resolution;\n"
    "vec2 iMouse = vec2(0., 0.);\n"
    "out vec4 fragColor;\n"
    "\n";

void copyIntoBuffer(char* buffer, size_t size, const std::string& text) {
    if (size == 0) return;
    const size_t shown = strnlen(text.c_str(), size - 1);
    std::memcpy(buffer, text.data(), shown);
    buffer[shown] = '\0';
}
