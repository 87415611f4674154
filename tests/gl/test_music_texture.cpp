// The music texture reaches shaders: a program declaring `uniform sampler2D
// music;` and a ShaderToy program given "Music" on iChannel0 both read, at
// every texel, the bytes the analyser computes for the frame's music time,
// and the channel's resolution is 512 x 2; the "music" sampler never lands
// on a unit that "tex" reads.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include "document/Demo.h"
#include "rules/ShaderText.h"
#include "render/FrameState.h"
#include "render/MusicTexture.h"
#include "tests/gl/PlayedProgram.h"
#include "tests/gl/RenderTest.h"
#include "tests/WholeMp3.h"

namespace {

std::vector<unsigned char> committedTrack() {
    std::ifstream file(std::string(TARVIK_SOURCE_DIR) + "/assets/track.mp3", std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), {});
}

// One effect of the given program over a 512 x 2 target, so each pixel
// stands on one texel of the music texture.
struct MusicFrame : PlayedProgram {
    explicit MusicFrame(const std::string& fragmentSource)
        : PlayedProgram(fragmentSource, musicTextureWidth, musicTextureHeight) {}
    std::vector<uint8_t> drawnAt(MusicTexture& music, float seconds) {
        frame.inputs.musicSeconds = seconds;
        frame.inputs.music = &music;
        drawFrame(*gl, frame);
        return target.read();
    }
};

// Red of each pixel against the texel under it; green and blue as given.
void expectTexels(const std::vector<uint8_t>& pixels, const MusicTexels& want, uint8_t green,
                  uint8_t blue) {
    for (size_t texel = 0; texel < want.size(); ++texel) {
        ASSERT_EQ(pixels[4 * texel], want[texel]) << "texel " << texel;
        ASSERT_EQ(pixels[4 * texel + 1], green) << "texel " << texel;
        ASSERT_EQ(pixels[4 * texel + 2], blue) << "texel " << texel;
    }
}

}  // namespace

TEST(MusicTexture, ProgramsReadTheAnalysersBytesByNameAndOnAChannel) {
    const std::vector<unsigned char> bytes = committedTrack();
    ASSERT_FALSE(bytes.empty());
    // The whole track decoded at once: the texture reads windows of it.
    const auto track = wholeMp3(bytes.data(), bytes.size());
    MusicTexels want;
    MusicSpectrum(track).texelsAt(40.0, 0.0, want);
    ASSERT_GT(*std::max_element(want.begin(), want.begin() + musicTextureWidth), 100)
        << "the moment chosen must have music in it";

    MusicTexture music(MusicTexture::Decode::Wait, testMemory());
    music.setMusic(nullptr, bytes.data(), bytes.size());

    MusicFrame byName(fragment(
        "uniform sampler2D music;\n"
        "uniform sampler2D tex;\n"
        "void main() {\n"
        "    colour = vec4(texelFetch(music, ivec2(gl_FragCoord.xy), 0).r,\n"
        "                  texture(tex, vec2(0.5)).r, 0.0, 1.0);\n"
        "}\n"));
    expectTexels(byName.drawnAt(music, 40.0f), want, 0, 0);

    MusicFrame onChannel(shaderToyHeader + std::string(
        "void mainImage(out vec4 o, in vec2 p) {\n"
        "    o = vec4(texture(iChannel0, p / iChannelResolution[0].xy).r,\n"
        "             iChannelResolution[0].x / 512.0, iChannelResolution[0].y / 2.0, 1.0);\n"
        "}\n"));
    onChannel.effect->textureInputs = {TextureInput::ofMusic()};
    expectTexels(onChannel.drawnAt(music, 40.0f), want, 255, 255);

    // Another moment: the texture follows it.
    MusicTexels later;
    MusicSpectrum(track).texelsAt(41.5, 0.0, later);
    ASSERT_NE(later, want);
    expectTexels(onChannel.drawnAt(music, 41.5f), later, 255, 255);
}
