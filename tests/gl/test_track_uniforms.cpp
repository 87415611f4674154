// Sync tracks reach shaders: a program declaring `uniform float NAME;` for
// a track gets the track's value at the frame's beat through drawFrame, a
// uniform with no track reads 0, and renaming, adding and rebuilding take
// effect at the next frame; ShaderToy programs read them the same way.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "document/Demo.h"
#include "rules/ShaderText.h"
#include "render/FrameState.h"
#include "tests/gl/PlayedProgram.h"
#include "tests/gl/RenderTest.h"

namespace {

constexpr int32_t size = 8;

// "fade" in red, "other" in green; "tint" is a vec3 that no track may feed.
const char* const readsTracks =
    "uniform float fade;\n"
    "uniform float other;\n"
    "uniform vec3 tint;\n"
    "void main() { colour = vec4(fade, other, tint.b, 1.0); }\n";

// One program played into an export's kind of target.
struct TrackFrame : PlayedProgram {
    explicit TrackFrame(const std::string& fragmentSource)
        : PlayedProgram(fragmentSource, size, size) {}
    SyncTrack* add(const std::string& name, std::vector<SyncKey> keys) {
        SyncTrack* track =
            demo.tracks.insert(demo.tracks.size(), std::make_unique<SyncTrack>(name));
        track->setKeys(std::move(keys));
        return track;
    }
    Rgba at(float beat) {
        frame.inputs.beat = beat;
        drawFrame(*gl, frame);
        return opaque(target.pixel(size / 2, size / 2));
    }
};

}  // namespace

TEST(TrackUniforms, ProgramReadsTheTrackAtTheFramesBeatAndZeroWithoutATrack) {
    TrackFrame t(fragment(readsTracks));
    SyncTrack* fade = t.add("fade", {{8.0f, 0.0f, Interpolation::linear}, {16.0f, 1.0f}});
    t.add("tint", {{0.0f, 1.0f}});
    t.add("unread", {{0.0f, 1.0f}});
    // Only this test's errors count.
    while (glGetError() != GL_NO_ERROR) {
    }
    const struct {
        float beat;
        uint8_t red;
    } frames[] = {{-50.0f, 0}, {8.0f, 0}, {12.0f, 128}, {14.0f, 191}, {16.0f, 255}, {90.0f, 255}};
    for (const auto& f : frames)
        EXPECT_TRUE(near(t.at(f.beat), Rgba{f.red, 0, 0, 255}, 2))
            << "beat " << f.beat << ": " << describe(t.at(f.beat));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the vec3 of a track's name is left alone";

    // A key edit is read at the next frame, with no change of names.
    fade->setKeyValue(1, 0.5f);
    EXPECT_TRUE(near(t.at(20.0f), Rgba{128, 0, 0, 255}, 2)) << describe(t.at(20.0f));
}

TEST(TrackUniforms, RenameAddRemoveAndRebuildTakeEffectAtTheNextFrame) {
    TrackFrame t(fragment(readsTracks));
    SyncTrack* fade = t.add("fade", {{0.0f, 1.0f}});
    EXPECT_TRUE(near(t.at(1.0f), Rgba{255, 0, 0, 255}));

    t.demo.tracks.rename(*fade, "glow");
    EXPECT_TRUE(near(t.at(1.0f), Rgba{0, 0, 0, 255})) << "fade lost its track: back to 0";

    t.add("other", {{0.0f, 0.25f}});
    EXPECT_TRUE(near(t.at(1.0f), Rgba{0, 64, 0, 255}, 2)) << describe(t.at(1.0f));

    t.demo.tracks.rename(*fade, "fade");
    t.program->fragmentSource = fragment(
        "uniform float other;\nuniform float fade;\n"
        "void main() { colour = vec4(other, fade, 0.0, 1.0); }\n");
    t.gl->rebuild(*t.program);
    EXPECT_TRUE(near(t.at(1.0f), Rgba{64, 255, 0, 255}, 2)) << describe(t.at(1.0f));

    std::unique_ptr<SyncTrack> removed = t.demo.tracks.release(0);
    EXPECT_TRUE(near(t.at(1.0f), Rgba{64, 0, 0, 255}, 2)) << describe(t.at(1.0f));
}

TEST(TrackUniforms, ShaderToyProgramReadsTracksToo) {
    TrackFrame t(std::string(shaderToyHeader) +
                 "uniform float fade;\n"
                 "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
                 "    fragColor = vec4(fade, 0.0, 0.0, 1.0);\n"
                 "}\n");
    t.add("fade", {{-4.0f, 0.0f, Interpolation::ramp}, {4.0f, 1.0f}});
    EXPECT_TRUE(near(t.at(0.0f), Rgba{64, 0, 0, 255}, 2)) << describe(t.at(0.0f));
    EXPECT_TRUE(near(t.at(5.0f), Rgba{255, 0, 0, 255})) << describe(t.at(5.0f));
}
