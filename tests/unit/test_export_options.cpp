// The command line: what plays, what exports with which settings, and every
// refusal being one line (the caller turns it into status 2).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "export/ExportOptions.h"

namespace {
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "tarvik");
    return parseCommandLine(int(args.size()), args.data());
}
}  // namespace

TEST(ExportOptions, NoArgumentsPlays) {
    EXPECT_EQ(parse({}).kind, CommandKind::Play);
}

TEST(ExportOptions, HelpWinsOverEverythingElse) {
    EXPECT_EQ(parse({"--help"}).kind, CommandKind::Help);
    EXPECT_EQ(parse({"--export", "a.mp4", "--help"}).kind, CommandKind::Help);
    EXPECT_EQ(parse({"--bogus", "--help"}).kind, CommandKind::Help);
    EXPECT_EQ(parse({"--help", "--", "a.demo"}).kind, CommandKind::Help);
    const std::string usage = exportUsage();
    for (const char* option : {"--export", "--size", "--fps", "--from", "--to", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(ExportOptions, DefaultsAreTheWholeRunAt1080p60) {
    const CommandLine line = parse({"--export", "demo.mp4"});
    ASSERT_EQ(line.kind, CommandKind::Export) << line.error;
    const ExportOptions& o = line.options;
    EXPECT_EQ(o.output, "demo.mp4");
    EXPECT_EQ(o.kind, OutputKind::VideoFile);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.from, 0.0);
    EXPECT_EQ(o.to, 301.0);
}

TEST(ExportOptions, EveryOptionInBothSpellings) {
    for (const auto& args : std::vector<std::vector<const char*>>{
             {"--export", "x.mkv", "--size", "320x180", "--fps", "30", "--from", "-0.5", "--to",
              "4.3333333"},
             {"--to=4.3333333", "--from=-0.5", "--fps=30", "--size=320x180", "--export=x.mkv"}}) {
        const CommandLine line = parse(args);
        ASSERT_EQ(line.kind, CommandKind::Export) << line.error;
        EXPECT_EQ(line.options.output, "x.mkv");
        EXPECT_EQ(line.options.width, 320);
        EXPECT_EQ(line.options.height, 180);
        EXPECT_EQ(line.options.fps, 30);
        EXPECT_EQ(line.options.from, -0.5);
        EXPECT_EQ(line.options.to, 4.3333333);
    }
}

TEST(ExportOptions, PngSequencePatterns) {
    const struct {
        const char* out;
        const char* prefix;
        int width;
        const char* suffix;
        long long index;
        const char* name;
    } cases[] = {
        {"f%d.png", "f", 0, ".png", 7, "f7.png"},
        {"out/frame-%05d.png", "out/frame-", 5, ".png", 42, "out/frame-00042.png"},
        {"%03d.png", "", 3, ".png", 12345, "12345.png"},
        {"a.%d.b.png", "a.", 0, ".b.png", 0, "a.0.b.png"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse({"--export", c.out, "--size", "33x17"});
        ASSERT_EQ(line.kind, CommandKind::Export) << c.out << ": " << line.error;
        EXPECT_EQ(line.options.kind, OutputKind::PngSequence);
        EXPECT_EQ(line.options.pattern.prefix, c.prefix);
        EXPECT_EQ(line.options.pattern.width, c.width);
        EXPECT_EQ(line.options.pattern.suffix, c.suffix);
        EXPECT_EQ(frameFileName(line.options.pattern, c.index), c.name);
    }
}

TEST(ExportOptions, RefusalsAreOneLine) {
    const std::vector<std::vector<const char*>> refused = {
        {"--bogus"},
        {"a.demo", "b.demo"},  // one document at most
        {"--", "a.demo", "b.demo"},
        {"a.demo", "--size", "64x36"},  // options without --export
        {"--export", "out/%d/f.png"},   // the number belongs in the file name
        {"--export"},
        {"--export="},
        {"--export", "a.mp4", "--export", "b.mp4"},
        {"--size", "640x360"},  // no --export
        {"--export", "a.avi"},
        {"--export", "a.png"},      // one file cannot hold a sequence
        {"--export", "a%s.png"},    // only a number pattern
        {"--export", "a%d%d.png"},  // one pattern only
        {"--export", "a%5d.png"},   // space padding would put spaces in names
        {"--export", "a%00d.png"},
        {"--export", "%d.png", "--size", "640"},
        {"--export", "%d.png", "--size", "0x10"},
        {"--export", "%d.png", "--size", "16385x10"},
        {"--export", "%d.png", "--size", "-4x10"},
        {"--export", "%d.png", "--size", "+4x10"},
        {"--export", "%d.png", "--size", "4x10x2"},
        {"--export", "%d.png", "--size", "4 x10"},
        {"--export", "a.mp4", "--size", "321x180"},  // 4:2:0 needs even sides
        {"--export", "a.mp4", "--size", "16384x16384"},  // more than FFmpeg opens
        {"--export", "%d.png", "--size", "16384x16129"},
        {"--export", "a.mp4", "--fps", "0"},
        {"--export", "a.mp4", "--fps", "1001"},
        {"--export", "a.mp4", "--fps", "29.97"},
        {"--export", "a.mp4", "--fps", "ten"},
        {"--export", "a.mp4", "--from", "nan"},
        {"--export", "a.mp4", "--to", "inf"},
        {"--export", "a.mp4", "--to", "1e300"},
        {"--export", "a.mp4", "--to", "4,5"},
        {"--export", "a.mp4", "--from", ""},
        {"--export", "a.mp4", "--from", "10", "--to", "10"},
        {"--export", "a.mp4", "--from", "10", "--to", "5"},
        {"--export", "a.mp4", "--to"},
        // 13 beats at 10 fps are frames 0 to 59
        {"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames", "30:10"},  // reversed
        {"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames", "10:10"},  // empty
        {"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames", "0:61"},   // past the end
        {"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames", "60:61"},
        {"--export", "a.mp4", "--frames", "a:b"},
        {"--export", "a.mp4", "--frames", "-1:5"},
        {"--export", "a.mp4", "--frames", "5"},
        {"--export", "a.mp4", "--frames", "1.5:3"},
        {"--export", "a.mp4", "--frames", "1:3:5"},
        {"--export", "a.mp4", "--frames", ":3"},
        {"--export", "a.mp4", "--frames", "99999999999999999999:3"},
        {"--frames", "0:3"},  // no --export
        {"--export", "a.mp4", "--frames", "0:3", "--parts", "2"},
        {"--export", "a.mp4", "--parts", "0"},
        {"--export", "a.mp4", "--no-audio=1"},
        {"--no-audio"},
        {"--audio-only", "a.mp4"},  // sound files only
        {"--audio-only", "a.m4a", "--export", "b.mp4"},
        {"--audio-only", "a.m4a", "--frames", "0:3"},  // the sound is the whole range's
        {"--audio-only", "a.m4a", "--no-audio"},
    };
    for (const auto& args : refused) {
        const CommandLine line = parse(args);
        std::string shown;
        for (const char* a : args) shown += std::string(a) + " ";
        EXPECT_EQ(line.kind, CommandKind::Error) << shown;
        EXPECT_FALSE(line.error.empty()) << shown;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << shown;
    }
}

TEST(ExportOptions, FramesNoAudioAndSoundAlone) {
    const CommandLine part = parse({"--export", "%04d.png", "--fps", "10", "--to", "13",
                                    "--frames", "20:60", "--no-audio", "d.demo"});
    ASSERT_EQ(part.kind, CommandKind::Export) << part.error;
    EXPECT_EQ(part.options.frames, (FrameRange{20, 60}));
    EXPECT_EQ(chosenFrames(part.options), (FrameRange{20, 60}));
    EXPECT_FALSE(part.options.audio);
    EXPECT_EQ(part.document, "d.demo");

    const CommandLine last = parse({"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames=59:60"});
    ASSERT_EQ(last.kind, CommandKind::Export) << last.error;
    EXPECT_EQ(last.options.frames, (FrameRange{59, 60}));

    const CommandLine whole = parse({"--export", "a.mkv", "--fps", "10", "--to", "13"});
    ASSERT_EQ(whole.kind, CommandKind::Export) << whole.error;
    EXPECT_EQ(chosenFrames(whole.options), (FrameRange{0, 60}));
    EXPECT_TRUE(whole.options.audio);

    for (const char* name : {"s.m4a", "s.mka"}) {
        const CommandLine sound = parse({"--audio-only", name, "--size", "640x360", "--to", "13"});
        ASSERT_EQ(sound.kind, CommandKind::Export) << sound.error;
        EXPECT_EQ(sound.options.kind, OutputKind::SoundFile);
        EXPECT_EQ(sound.options.output, name);
    }
}

TEST(ExportOptions, TheDocumentIsTheOneOtherArgument) {
    const struct {
        std::vector<const char*> args;
        CommandKind kind;
        const char* document;
    } cases[] = {
        {{"mine.demo"}, CommandKind::Play, "mine.demo"},
        {{"--export", "a.mkv", "mine.demo"}, CommandKind::Export, "mine.demo"},
        {{"dir/mine.demo", "--export=a.mkv", "--fps", "30"}, CommandKind::Export,
         "dir/mine.demo"},
        {{"--export", "a.mkv", "--", "--odd-name"}, CommandKind::Export, "--odd-name"},
        // After "--" even the words that would ask for help are file names.
        {{"--", "--help"}, CommandKind::Play, "--help"},
        {{"--", "-h"}, CommandKind::Play, "-h"},
        {{"--export", "a.mkv", "--", "--help"}, CommandKind::Export, "--help"},
        {{"--", "--"}, CommandKind::Play, "--"},
        {{"--export", "a.mkv"}, CommandKind::Export, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.kind, c.kind) << c.args[0] << " " << line.error;
        EXPECT_EQ(line.document, c.document);
    }
    EXPECT_NE(std::string(exportUsage()).find("[FILE]"), std::string::npos);
}

TEST(ExportOptions, NoWatchIsASwitchOfThePlayerAlone) {
    const struct {
        std::vector<const char*> args;
        CommandKind kind;
        bool watch;
        const char* document;
    } cases[] = {
        {{}, CommandKind::Play, true, ""},
        {{"--no-watch"}, CommandKind::Play, false, ""},
        {{"mine.demo", "--no-watch"}, CommandKind::Play, false, "mine.demo"},
        {{"--no-watch", "--export", "a.mkv"}, CommandKind::Export, false, ""},
        {{"--", "--no-watch"}, CommandKind::Play, true, "--no-watch"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.kind, c.kind) << line.error;
        EXPECT_EQ(line.watch, c.watch);
        EXPECT_EQ(line.document, c.document);
    }
    EXPECT_EQ(parse({"--no-watch=yes"}).kind, CommandKind::Error);
    EXPECT_NE(exportUsage().find("--no-watch"), std::string::npos);
}

TEST(ExportOptions, TheLargestSizeTheEncodersOpen) {
    // (8 * width + 1024) * (height + 128) below 2^31: 16128 rows at the widest.
    for (const char* size : {"16384x16128", "8192x16384", "16384x2"}) {
        const CommandLine line = parse({"--export", "a.mkv", "--size", size});
        EXPECT_EQ(line.kind, CommandKind::Export) << size << ": " << line.error;
    }
    const CommandLine refused = parse({"--export", "a.mkv", "--size", "16384x16130"});
    ASSERT_EQ(refused.kind, CommandKind::Error);
    EXPECT_NE(refused.error.find("at most 16384x16128"), std::string::npos) << refused.error;
}

TEST(ExportOptions, OddSizesAreFineForPictures) {
    const CommandLine line = parse({"--export", "%d.png", "--size", "321x1"});
    ASSERT_EQ(line.kind, CommandKind::Export) << line.error;
    EXPECT_EQ(line.options.width, 321);
    EXPECT_EQ(line.options.height, 1);
}
