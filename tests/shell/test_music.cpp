// Music as the mixer receives it, on SDL's dummy audio driver (no GL): the
// size limit of its memory streams, MP3 as the only decoder that sees a
// document's bytes, and silence rather than the old track when new music
// cannot play, whether it comes from a document or from "music.mp3".
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/EmbeddedAssets.h"
#include "app/Playback.h"
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "document/Files.h"
#include "tests/SessionDocument.h"

// The program frees a music object only once another has replaced it in the
// mixer, so the last one lives until exit; in a sanitizer build that is the
// leak of this choice. The mixer's libraries have no frame pointers, so
// stacks are unwound fully to reach playNewMusic or playMusicFrom.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:playNewMusic\nleak:playMusicFrom\n";
}
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

void putLe32(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A 44-byte PCM WAV header claiming 0 channels, then 16 zero bytes of data:
// the block that made the mixer divide by zero when it guessed the type.
std::vector<unsigned char> zeroChannelWav() {
    std::vector<unsigned char> wav;
    auto text = [&](const char* s) { wav.insert(wav.end(), s, s + 4); };
    text("RIFF");
    putLe32(wav, 52);
    text("WAVE");
    text("fmt ");
    putLe32(wav, 16);
    putLe32(wav, 1);  // PCM, 0 channels
    putLe32(wav, 44100);
    putLe32(wav, 0);
    putLe32(wav, 16 << 16);  // block align 0, 16 bits
    text("data");
    putLe32(wav, 16);
    wav.resize(60, 0);
    return wav;
}

// One playback for the whole suite, as the player has one: the mixer's
// device is opened once.
Playback& playback() {
    static Playback suitePlayback;
    return suitePlayback;
}

class Music : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_TRUE(playback().openAudioDevice()) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_HaltMusic();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playEmbeddedTrack() {
        playback().startMusic(embeddedMusic, uint32_t(embeddedMusicLength));
        ASSERT_EQ(Mix_PlayingMusic(), 1);
    }

    // Runs what prints and returns its standard output.
    template <typename F>
    std::string output(F run) {
        testing::internal::CaptureStdout();
        run();
        return testing::internal::GetCapturedStdout();
    }
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

TEST(MusicSize, TheMixerTakesOneByteUpToBelowTwoGibibytes) {
    struct Case {
        uint64_t size;
        bool taken;
    };
    const Case cases[] = {
        {0, false},           {1, true},
        {8730326, true},      {0x7FFFFFFFull, true},
        {0x80000000ull, false},  // 2 GiB: negative as an int
        {0xFFFFFFFFull, false},  {0x100000000ull, false},
    };
    for (const Case& c : cases) EXPECT_EQ(musicSizeRefusal(c.size) == nullptr, c.taken) << c.size;
}

TEST_F(Music, BytesThatAreNotMp3StopTheOldTrackWithOneLine) {
    const std::vector<unsigned char> wav = zeroChannelWav();
    const std::vector<unsigned char> noise(4096, 0x55);
    for (const std::vector<unsigned char>* bytes : {&wav, &noise}) {
        playEmbeddedTrack();
        playback().seekToBeat(100.0f);
        const std::string printed =
            output([&] { playback().startMusic(bytes->data(), uint32_t(bytes->size())); });
        EXPECT_EQ(Mix_PlayingMusic(), 0) << "the old track goes on under a restarted clock";
        EXPECT_TRUE(startsWith(printed, "Cannot play the music: ")) << printed;
        EXPECT_EQ(lineCount(printed), 1u) << printed;
        EXPECT_NEAR(playback().clockBeat(SDL_GetTicks()), -0.5f, 0.25f)
            << "the clock did not restart";
    }
}

TEST_F(Music, SizesTheMixerCannotTakeAreRefusedBeforeReachingIt) {
    playEmbeddedTrack();
    // Only the size is looked at: the pointer is never read.
    const std::string printed = output([] { playback().startMusic(embeddedMusic, 0x80000000u); });
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(printed,
              "Cannot play the music: the music is 2 GiB or larger, more than the mixer takes; "
              "silence instead\n");
}

TEST_F(Music, ImportOfAFileThatDoesNotDecodeLeavesSilenceAndKeepsTheBytes) {
    char pattern[] = "/tmp/tarvik-music-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    SessionDocument document;
    Demo& demo = *document.demo;

    const std::vector<unsigned char> wav = zeroChannelWav();
    ASSERT_TRUE(writeFileBytes("music.mp3", wav.data(), uint32_t(wav.size())));
    playEmbeddedTrack();
    std::string printed = output([] { importMusic(playback(), testSession()); });
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(lineCount(printed), 1u) << printed;
    ASSERT_NE(demo.music, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(demo.music->bytes, demo.music->bytes + demo.music->size),
              wav);

    // A music.mp3 that is not a regular file changes nothing.
    const std::shared_ptr<ByteBuffer> kept = demo.music;
    ASSERT_EQ(unlink("music.mp3"), 0);
    ASSERT_EQ(mkfifo("music.mp3", 0600), 0);
    playEmbeddedTrack();
    printed = output([] { importMusic(playback(), testSession()); });
    EXPECT_EQ(printed,
              "Cannot read music.mp3: a FIFO, not a regular file; the current music is kept\n");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(demo.music, kept);

    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
}

TEST_F(Music, SeeksKeepThePauseAndReachBackPastTheEndOfTheTrack) {
    playEmbeddedTrack();
    playback().togglePause();
    ASSERT_TRUE(playback().paused);
    playback().seekToBeat(40.0f);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1) << "a seek while paused started the music";
    playback().togglePause();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // Beat 1000 lies past the end of the 364 s track: the mixer ends it at
    // its next buffer. Seeking back plays the track again from there.
    playback().seekToBeat(1000.0f);
    for (int i = 0; i < 300 && Mix_PlayingMusic(); ++i) SDL_Delay(10);
    ASSERT_EQ(Mix_PlayingMusic(), 0);
    playback().seekToBeat(10.0f);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(Music, AnImportWhilePausedWaitsAtItsStartWithThePicture) {
    char pattern[] = "/tmp/tarvik-music-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    SessionDocument document;
    ASSERT_TRUE(writeFileBytes("music.mp3", embeddedMusic, uint32_t(embeddedMusicLength)));

    playEmbeddedTrack();
    playback().seekToBeat(50.0f);
    playback().currentBeat = 50.0f;
    playback().togglePause();
    importMusic(playback(), testSession());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1) << "the new track plays under a frozen picture";
    EXPECT_EQ(playback().currentBeat, -0.5f);
    playback().togglePause();
    EXPECT_EQ(Mix_PausedMusic(), 0);

    playEmbeddedTrack();  // the mixer no longer reads the imported bytes
    ASSERT_EQ(unlink("music.mp3"), 0);
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
    rmdir(dir.c_str());
}
