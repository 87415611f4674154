// The command line: what plays, what exports with which settings, and every
// refusal being one line (the caller turns it into status 2).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>
#include "rules/ExportOptions.h"

namespace {
// Runs argument lists through parseCommandLine and compares the CommandLine that comes back: its
// kind first, then its settings or its error. Parsing does not settle the document's timing, so
// without --to the range's end stays at 301, and a --frames range past the end is let through.
// useDocumentTiming, or useDocumentEnd for the named file, then brings in the document's end and
// tempo and can still turn an accepted line into an Error. Frame counts are final after that
// second step.
CommandLine parse(std::vector<const char*> args) {
    // The program's name takes the place of argv[0], so the tests list just the arguments that
    // follow it. The vector is a copy, which leaves the caller's list as it was for later
    // messages.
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
    // An unknown option would be an error by itself, and here it even comes first. The whole line
    // therefore has to be looked at for --help before an error is returned.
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
    // This is the end as parsing leaves it. Once the document's timing is applied, its own end
    // takes this place unless --to was given.
    EXPECT_EQ(o.to, 301.0);
}

TEST(ExportOptions, EveryOptionInBothSpellings) {
    // The second list also reverses the order, so no option may depend on another having been read
    // before it. In the first list "-0.5" follows --from as a word of its own and has to be taken
    // as its value, although it begins with a dash.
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
        // Exact comparison is meant: the text must become the same double as the literal, so a
        // detour through float would fail here.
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
    // A width of 0 stands for plain %d. The width is a minimum: 42 at width 5 is padded to 00042,
    // while 12345 at width 3 keeps all its digits, so long sequences do not lose or repeat names.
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
    // Size limits are tried just past their edge: 16384x16129 gives (8 * 16384 + 1024) * (16129 +
    // 128) = 2147484672, which is 1024 above 2^31. Picture patterns are used for most size cases
    // because they have no rule about even sides, so the refusal comes from the size itself.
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
        // The arguments are joined again so that a failing row can be told from the others in the
        // output.
        std::string shown;
        for (const char* a : args) shown += std::string(a) + " ";
        EXPECT_EQ(line.kind, CommandKind::Error) << shown;
        EXPECT_FALSE(line.error.empty()) << shown;
        // A line break inside the message would make the refusal more than one line, for instance
        // if an argument were quoted with one.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << shown;
    }
}

// --preset picks one of x264's trades of speed for size; ultrafast unless given.
TEST(ExportOptions, PresetIsOneOfX264s) {
    EXPECT_EQ(parse({"--export", "a.mp4"}).options.preset, "ultrafast");
    for (const char* name : {"ultrafast", "veryfast", "medium", "placebo"}) {
        const CommandLine line = parse({"--export", "a.mkv", "--preset", name});
        ASSERT_EQ(line.kind, CommandKind::Export) << line.error;
        EXPECT_EQ(line.options.preset, name);
    }
    EXPECT_EQ(parse({"--export=a.mp4", "--preset=slow"}).options.preset, "slow");
    // Names are matched exactly, so "Medium" is refused where "medium" passes. The last three rows
    // have a valid name but no video to encode, and must be refused rather than have the preset
    // silently ignored.
    for (const auto& args : std::vector<std::vector<const char*>>{
             {"--export", "a.mp4", "--preset", "Medium"},
             {"--export", "a.mp4", "--preset", "fastest"},
             {"--export", "a.mp4", "--preset", ""},
             {"--export", "a.mp4", "--preset"},
             {"--export", "%d.png", "--preset", "slow"},  // nothing is encoded
             {"--audio-only", "a.m4a", "--preset", "slow"},
             {"--preset", "slow"}}) {
        const CommandLine line = parse(args);
        EXPECT_EQ(line.kind, CommandKind::Error) << args.back();
        // The message must name the option; otherwise a row could pass by being refused for some
        // unrelated reason.
        EXPECT_NE(line.error.find("--preset"), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
}

TEST(ExportOptions, FramesNoAudioAndSoundAlone) {
    const CommandLine part = parse({"--export", "%04d.png", "--fps", "10", "--to", "13",
                                    "--frames", "20:60", "--no-audio", "d.demo"});
    ASSERT_EQ(part.kind, CommandKind::Export) << part.error;
    // The end of a frame range is exclusive: 20:60 means frames 20 to 59. 13 beats at 130 a minute
    // last 6 seconds, which at 10 fps are 60 frames, so this range reaches the end exactly and is
    // still accepted.
    EXPECT_EQ(part.options.frames, (FrameRange{20, 60}));
    EXPECT_EQ(chosenFrames(part.options), (FrameRange{20, 60}));
    EXPECT_FALSE(part.options.audio);
    EXPECT_EQ(part.document, "d.demo");

    // The shortest range there can be at the very end: 59:60 is the last frame alone.
    const CommandLine last = parse({"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames=59:60"});
    ASSERT_EQ(last.kind, CommandKind::Export) << last.error;
    EXPECT_EQ(last.options.frames, (FrameRange{59, 60}));

    const CommandLine whole = parse({"--export", "a.mkv", "--fps", "10", "--to", "13"});
    ASSERT_EQ(whole.kind, CommandKind::Export) << whole.error;
    // Without --frames, chosenFrames falls back to the whole range, so callers need not tell the
    // two cases apart.
    EXPECT_EQ(chosenFrames(whole.options), (FrameRange{0, 60}));
    EXPECT_TRUE(whole.options.audio);

    for (const char* name : {"s.m4a", "s.mka"}) {
        // A picture size is accepted along with --audio-only, unlike --preset, --frames or
        // --no-audio.
        const CommandLine sound = parse({"--audio-only", name, "--size", "640x360", "--to", "13"});
        ASSERT_EQ(sound.kind, CommandKind::Export) << sound.error;
        EXPECT_EQ(sound.options.kind, OutputKind::SoundFile);
        EXPECT_EQ(sound.options.output, name);
    }
}

// --date sets where iDate starts; anything but a real day and time is refused.
TEST(ExportOptions, DateIsARealDayWithAnOptionalTime) {
    // The time is kept as seconds since midnight: 23:59:59 is 23 * 3600 + 59 * 60 + 59 = 86399.
    // February 29 is accepted for 2024, a leap year, and refused for 2023 below.
    const struct {
        const char* text;
        ExportDate want;
    } accepted[] = {
        {"2026-12-17", {2026, 12, 17, 0.0}},
        {"2024-02-29T23:59:59", {2024, 2, 29, 86399.0}},
        {"0001-01-01T00:00:00", {1, 1, 1, 0.0}},
    };
    for (const auto& c : accepted) {
        const CommandLine line = parse({"--export", "a.mp4", "--date", c.text});
        ASSERT_EQ(line.kind, CommandKind::Export) << c.text << ": " << line.error;
        const ExportDate& d = line.options.date;
        EXPECT_EQ(d.year, c.want.year) << c.text;
        EXPECT_EQ(d.month, c.want.month) << c.text;
        EXPECT_EQ(d.day, c.want.day) << c.text;
        EXPECT_EQ(d.seconds, c.want.seconds) << c.text;
    }
    // The default is a fixed day and not today's, so two exports with the same arguments start
    // from the same date.
    const ExportDate standard = parse({"--export", "a.mp4"}).options.date;
    EXPECT_EQ(standard.year, 2000);
    EXPECT_EQ(standard.month, 1);
    EXPECT_EQ(standard.day, 1);
    EXPECT_EQ(standard.seconds, 0.0);
    // "+026-12-17" and "2026-1-017" have the right length of ten characters, so counting
    // characters is not enough: each place must hold a digit or a dash as the form demands. A time
    // needs its seconds, a "T" before it and an hour below 24.
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-04-31", "2026-12-17T24:00:00",
                            "2026-12-17 10:00:00", "26-12-17", "2026-12-17T10:00", "+026-12-17",
                            "2026-1-017", "today", ""}) {
        const CommandLine line = parse({"--export", "a.mp4", "--date", bad});
        EXPECT_EQ(line.kind, CommandKind::Error) << bad;
        EXPECT_NE(line.error.find("--date"), std::string::npos) << bad << ": " << line.error;
    }
    EXPECT_EQ(parse({"--date", "2026-12-17"}).kind, CommandKind::Error) << "needs --export";
}

TEST(ExportOptions, TheDocumentIsTheOneOtherArgument) {
    // The document may stand before or after the options. A first "--" ends the options and is
    // dropped; whatever follows is a name, even a second "--". With no such argument the name
    // stays empty.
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
    // --no-watch may be combined with --export without an error and clears the flag there too.
    // Behind "--" the same word is a file name, so watching stays on.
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
    // A switch takes no value, so the "=" spelling is refused instead of being read as a yes or
    // no.
    EXPECT_EQ(parse({"--no-watch=yes"}).kind, CommandKind::Error);
    EXPECT_NE(exportUsage().find("--no-watch"), std::string::npos);
}

TEST(ExportOptions, TheLargestSizeTheEncodersOpen) {
    // (8 * width + 1024) * (height + 128) below 2^31: 16128 rows at the widest.
    for (const char* size : {"16384x16128", "8192x16384", "16384x2"}) {
        const CommandLine line = parse({"--export", "a.mkv", "--size", size});
        EXPECT_EQ(line.kind, CommandKind::Export) << size << ": " << line.error;
    }
    // 16130 rows and not 16129, because an odd height would be refused for a video anyway and
    // would not show this limit.
    const CommandLine refused = parse({"--export", "a.mkv", "--size", "16384x16130"});
    ASSERT_EQ(refused.kind, CommandKind::Error);
    EXPECT_NE(refused.error.find("at most 16384x16128"), std::string::npos) << refused.error;
}

TEST(ExportOptions, OddSizesAreFineForPictures) {
    // Both sides are odd and the height is a single row, so neither the even-sides rule of video
    // nor a larger minimum may apply to pictures.
    const CommandLine line = parse({"--export", "%d.png", "--size", "321x1"});
    ASSERT_EQ(line.kind, CommandKind::Export) << line.error;
    EXPECT_EQ(line.options.width, 321);
    EXPECT_EQ(line.options.height, 1);
}

TEST(ExportOptions, WithoutToTheRangeEndsWhereTheDocumentEnds) {
    // Rows with a refusal do not use their "to", which is 0 there. --from 400 lies past the
    // default end of 301 and can still be right, as the row with a document of 600 beats shows;
    // that is why such a check has to wait for the document.
    const struct {
        const char* what;
        std::vector<const char*> args;
        double documentEnd;
        double to;       // the range's end, or
        const char* refusal;  // the start of the refusal
    } cases[] = {
        {"the document's end", {"--export", "a.mp4"}, 8.0, 8.0, nullptr},
        {"past the run's old end", {"--export", "a.mp4", "--from", "400"}, 600.0, 600.0, nullptr},
        {"--to wins", {"--export", "a.mp4", "--to", "16"}, 8.0, 16.0, nullptr},
        {"--parts splits it", {"--export", "a.mp4", "--parts", "2"}, 8.0, 8.0, nullptr},
        {"sound alone", {"--audio-only", "a.m4a"}, 8.0, 8.0, nullptr},
        {"--from at the end", {"--export", "a.mp4", "--from", "8"}, 8.0, 0.0,
         "the document ends at beat 8, not after --from"},
        {"--frames past it", {"--export", "a.mp4", "--frames", "0:300"}, 8.0, 0.0,
         "--frames 0:300 goes past the end: the range has 222 frames"},
        // 13 beats at 10 fps are frames 0 to 59, whatever the document's end
        {"--frames past --to", {"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames", "0:61"},
         8.0, 0.0, "--frames 0:61 goes past the end: the range has 60 frames"},
        {"--frames after --to", {"--export", "a.mp4", "--fps", "10", "--to", "13", "--frames", "60:61"},
         8.0, 0.0, "--frames 60:61 goes past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandLine line = parse(c.args);
        // Every row must get through parsing, also those refused later. This pins down that the
        // end checks belong to useDocumentTiming, even for --frames beside an explicit --to.
        ASSERT_NE(line.kind, CommandKind::Error) << line.error;
        useDocumentTiming(line, DocumentTiming{c.documentEnd, Tempo{}});
        if (c.refusal) {
            ASSERT_EQ(line.kind, CommandKind::Error);
            // Just the start of the message is compared, so the wording after it may change.
            EXPECT_EQ(line.error.rfind(c.refusal, 0), 0u) << line.error;
        } else {
            ASSERT_NE(line.kind, CommandKind::Error) << line.error;
            EXPECT_EQ(line.options.to, c.to);
        }
    }
    // 8 beats at 130 a minute are 3.69 seconds: 222 frames at 60 a second.
    CommandLine line = parse({"--export", "a.mp4"});
    useDocumentTiming(line, DocumentTiming{8.0, Tempo{}});
    EXPECT_EQ(rangeFrames(line.options), 222);
    // This line skips useDocumentTiming and gives the same 222 frames, because --to sets the end
    // and the built-in tempo is the one used above.
    EXPECT_EQ(partsText(parse({"--export", "a.mp4", "--parts", "1", "--to", "8"}).options),
              "0:222\n");
}

// The range's frames are the document's beats at its tempo: 8 beats are
// 222 frames at 130 a minute and 60 fps, 240 at 120 and 96 at 300, and
// --frames is checked against them, not against the built-in tempo's.
TEST(ExportOptions, TheRangeFollowsTheDocumentsTempo) {
    // 8 beats last 8 * 60 / bpm seconds: 4 at 120, which is 240 frames at 60 fps, and 1.6 at 300,
    // which is 96. Frames 230:240 fit just the first of these, and exactly to its end, since the
    // 240 is exclusive.
    const struct {
        float bpm;
        const char* parts;
        bool takesFrames230To240;
    } cases[] = {{130.0f, "0:222\n", false}, {120.0f, "0:240\n", true}, {300.0f, "0:96\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        const DocumentTiming document{8.0, Tempo{c.bpm, 0.0f}};
        CommandLine parts = parse({"--export", "a.mp4", "--parts", "1"});
        useDocumentTiming(parts, document);
        EXPECT_EQ(partsText(parts.options), c.parts);
        // The end is given here and matches the document's, so the tempo alone decides. At the
        // built-in tempo the range would have 222 frames, yet parsing must not refuse 230:240, as
        // a slower document can hold it.
        CommandLine some = parse({"--export", "a.mp4", "--to", "8", "--frames", "230:240"});
        ASSERT_NE(some.kind, CommandKind::Error) << some.error;
        useDocumentTiming(some, document);
        EXPECT_EQ(some.kind != CommandKind::Error, c.takesFrames230To240) << some.error;
    }
}

// Goes through a real file, because commandDocumentTiming and useDocumentEnd open the document
// named on the command line themselves.
TEST(ExportOptions, TheDocumentEndIsReadFromTheNamedFile) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/tarvik-end-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string named = std::string(dir) + "/ends.dat";
    // An empty document (five counts of 0), then one ENDB section of beat 8
    // and a TMPO section of 120 BPM with beat 0 at 0.25 s.
    std::vector<unsigned char> bytes(20, 0);
    // Each section is a tag, a version of 1 and a body length, 4 and then 8, followed by
    // little-endian floats: 0x41000000 is 8, 0x42f00000 is 120 and 0x3e800000 is 0.25.
    const char tail[] = "TVKSECTSENDB\1\0\0\0\4\0\0\0\0\0\0\x41"
                        "TMPO\1\0\0\0\x08\0\0\0\0\0\xf0\x42\0\0\x80\x3e";
    // sizeof counts the literal's closing zero byte; without the -1 it would be written as a stray
    // byte after the last section.
    bytes.insert(bytes.end(), tail, tail + sizeof tail - 1);
    FILE* file = std::fopen(named.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // The file must be closed before it is read, or the bytes could still be waiting in the
    // stream's buffer.
    std::fclose(file);
    CommandLine line = parse({"--export", "a.mp4", named.c_str()});
    EXPECT_EQ(commandDocumentTiming(line).endBeat, 8.0);
    EXPECT_EQ(commandDocumentTiming(line).tempo, (Tempo{120.0f, 0.25f}));
    useDocumentEnd(line);
    EXPECT_EQ(line.options.to, 8.0);
    // 8 beats at 120 a minute are 4 seconds, so 240 frames; the offset of 0.25 s does not change
    // the length of the range.
    EXPECT_EQ(rangeFrames(line.options), 240);
    // None there: the built-in production's end, as the player's.
    EXPECT_EQ(commandDocumentTiming(parse({"--export", "a.mp4", (named + "x").c_str()})).endBeat,
              301.0);
    // The file goes first, since rmdir removes a directory only when it is empty.
    std::remove(named.c_str());
    rmdir(dir);
}
