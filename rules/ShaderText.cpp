// The ShaderToy header that the shader editor can put in front of a source,
// and the fragment shader a new program starts from.
//
// The header declares what ShaderToy declares instead of renaming it with
// macros: a macro for mainImage would throw the parameter names away, and
// mapped names would have this engine's types (a vec2 resolution, no mouse
// buttons). The renderer recognises a ShaderToy program by its iChannel
// samplers and feeds it images in ShaderToy's layout (render/ShaderToyImages.h).
#include "rules/ShaderText.h"
#include <cstring>
#include "document/ShaderProgram.h"

const char shaderToyHeader[] =
    "#version 150\n"
    // ShaderToy runs GLSL ES 3.00, whose bit casts and packing functions
    // #version 150 lacks; these extensions carry them on any context.
    "#extension GL_ARB_shader_bit_encoding : enable\n"
    "#extension GL_ARB_shading_language_packing : enable\n"
    "uniform vec3 iResolution;\n"
    "uniform float iTime;\n"
    "uniform float iTimeDelta;\n"
    "uniform float iFrameRate;\n"
    "uniform int iFrame;\n"
    "uniform float iChannelTime[4];\n"
    "uniform vec3 iChannelResolution[4];\n"
    "uniform vec4 iMouse;\n"
    "uniform vec4 iDate;\n"
    "uniform float iSampleRate;\n"
    "uniform sampler2D iChannel0;\n"
    "uniform sampler2D iChannel1;\n"
    "uniform sampler2D iChannel2;\n"
    "uniform sampler2D iChannel3;\n"
    "uniform float beat;\n"
    "uniform int sound;\n"
    "out vec4 shaderToyColour;\n"
    "void mainImage(out vec4 fragColor, in vec2 fragCoord);\n"
    "void main() { mainImage(shaderToyColour, gl_FragCoord.xy); }\n"
    "\n";

namespace {
// The header before it carried the extensions: the same declarations, so the
// button swaps it for the current one and nothing else changes.
const std::string previousHeader =
    std::string("#version 150\n") +
    (shaderToyHeader + std::strlen("#version 150\n") +
     std::strlen("#extension GL_ARB_shader_bit_encoding : enable\n"
                 "#extension GL_ARB_shading_language_packing : enable\n"));

// Headers that documents saved by earlier versions may start with; they keep
// compiling as they did, with iTime in beats.
const char* const earlierHeaders[] = {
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
    "uniform sampler2D tex;\n",
};

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

bool startsWithShaderToyHeader(const char* text) {
    if (startsWith(text, shaderToyHeader) || startsWith(text, previousHeader.c_str())) return true;
    for (const char* header : earlierHeaders)
        if (startsWith(text, header)) return true;
    return false;
}

std::string withoutByteOrderMark(std::string text) {
    stripByteOrderMark(text);
    const size_t headerSize = std::strlen(shaderToyHeader);
    if (text.compare(0, headerSize, shaderToyHeader) == 0) {
        std::string body = text.substr(headerSize);
        stripByteOrderMark(body);
        text.replace(headerSize, std::string::npos, body);
    }
    return text;
}

std::string withShaderToyHeader(const std::string& source) {
    const std::string text = withoutByteOrderMark(source);
    if (startsWith(text.c_str(), previousHeader.c_str()))
        return shaderToyHeader + text.substr(previousHeader.size());
    if (startsWithShaderToyHeader(text.c_str())) return text;
    return std::string(shaderToyHeader) + text;
}

const char newFragmentTemplate[] =
    "#version 150\n"
    "// A new effect: rings that pulse on every beat and brighten with the sound.\n"
    "uniform float beat;\n"
    "uniform int sound;\n"
    "uniform vec2 resolution;\n"
    "\n"
    "out vec4 fragColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec2 p = (2.0 * gl_FragCoord.xy - resolution) / resolution.y;\n"
    "    float pulse = exp(-4.0 * fract(max(beat, 0.0)));\n"
    "    float level = clamp(float(sound) / 16000.0, 0.0, 1.0);\n"
    "    float rings = 0.5 + 0.5 * cos(12.0 * length(p) - 6.2831853 * beat);\n"
    "    vec3 colour = 0.5 + 0.5 * cos(6.2831853 * (beat / 16.0 + vec3(0.0, 0.33, 0.67)));\n"
    "    fragColor = vec4(colour * rings * (0.4 + 0.6 * pulse) + 0.25 * level, 1.0);\n"
    "}\n";
