// Parses the command line. Every refusal is one line naming the option and
// what it needs; the caller prints it and exits with status 2. Numbers are
// read with from_chars, so the locale never changes what a value means.
// Limits keep every later computation in range: beats within a million of 0
// and at most 1000 frames a second give fewer than 2^31 frames.
#include "rules/ExportOptions.h"
#include "rules/FrameTiming.h"
#include <new>
#include "document/DocumentFile.h"
#include "document/MemoryBudget.h"
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// The four limits below are written out again as plain text in the refusals of readSize and
// readOption and partly in exportUsage, so a changed limit has to be changed there too.
constexpr int maxSide = 16384;
constexpr int maxFps = 1000;
constexpr double maxBeat = 1000000.0;
constexpr int maxParts = 10000;
// FFmpeg refuses a picture unless (8 * width + 1024) * (height + 128) fits a
// signed 32-bit int; every encoder here (H.264 and PNG) checks it on opening.
constexpr long long maxEncoderArea = 2147483647LL;

// The size test comes first because text.size() - n would wrap around for a text shorter than the
// tail. The comparison is case-sensitive, so "film.MP4" does not end in ".mp4".
bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Reads a whole number written in digits alone. The first-character test refuses an empty text and
// a minus sign, which from_chars would take. from_chars reports a number too large for int through
// ec, and ptr must reach the end, so "60fps" is refused instead of being read as 60. On such a
// failure value may already hold the digits read.
bool readInt(const std::string& text, int& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The same rules as readInt for a 64-bit frame number: a leading digit, no overflow and nothing
// after the number. Having no negative result matters, because a negative end in
// ExportOptions::frames means that --frames was not given.
bool readFrame(const std::string& text, int64_t& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Unlike the whole numbers, a beat may be negative or have a fraction, such as "-4.5". from_chars
// also reads "inf" and "nan", so the value has to be finite before its size is compared with
// maxBeat.
bool readBeat(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value) &&
           std::fabs(value) <= maxBeat;
}

// One "%d" or "%0Nd" (N from 1 to 9) and no other '%'.
bool splitPattern(const std::string& name, FileNamePattern& pattern) {
    // Traced for "frames/%05d.png": at is 7, the '0' leads to the width digit 5, 'd' follows, and
    // the pattern becomes prefix "frames/", suffix ".png", width 5. "%d" leaves the width at 0.
    const size_t at = name.find('%');
    if (at == std::string::npos) return false;
    size_t i = at + 1;
    int width = 0;
    if (i < name.size() && name[i] == '0') {
        ++i;
        // A zero must be followed by one digit from 1 to 9, so "%0d" is refused here. "%012d"
        // passes this test but fails the next one, where '2' stands in place of 'd'.
        if (i >= name.size() || name[i] < '1' || name[i] > '9') return false;
        width = name[i++] - '0';
    }
    if (i >= name.size() || name[i] != 'd') return false;
    pattern = {name.substr(0, at), name.substr(i + 1), width};
    // The prefix holds no '%' because find stopped at the first one, so the suffix is all that is
    // left to search. "%%" was already refused above, since its second '%' is not a 'd'. The
    // pattern is filled in even when this returns false, so callers must go by the result.
    return pattern.suffix.find('%') == std::string::npos;
}

std::string checkSoundOutput(const ExportOptions& options) {
    if (endsWith(options.output, ".m4a") || endsWith(options.output, ".mka")) return "";
    return "--audio-only needs a name ending in .m4a or .mka: '" + options.output + "'";
}

// Decides the kind of output from the name's ending and stores it in options.kind, which the later
// checks and partsText rely on. A sound file is the exception: readOption has set that kind from
// the option itself, and just its ending is checked here. An empty string means accepted, as in
// the other check and read functions.
std::string checkOutput(ExportOptions& options) {
    const std::string& out = options.output;
    if (options.kind == OutputKind::SoundFile) return checkSoundOutput(options);
    if (endsWith(out, ".png")) {
        // Fills options.pattern as it checks, which is what frameFileName later builds each
        // picture's name from.
        if (!splitPattern(out, options.pattern))
            return "a .png output needs one %d or %0Nd frame-number pattern (and no other %): '" +
                   out + "'";
        // The frames are gathered beside their final names until the export
        // completes, which needs them all in one directory.
        if (options.pattern.suffix.find('/') != std::string::npos)
            return "the frame number of a .png output goes in the file name, not in a "
                   "directory name: '" + out + "'";
        options.kind = OutputKind::PngSequence;
        return "";
    }
    if (endsWith(out, ".mp4") || endsWith(out, ".mkv")) {
        options.kind = OutputKind::VideoFile;
        return "";
    }
    return "--export needs a name ending in .mp4 or .mkv, or a %d pattern ending in .png: '" + out +
           "'";
}

// Splits at the first 'x', so "1280x720" gives 1280 and 720, while "1280x720x2" fails because
// "720x2" is not a whole number. Width and height are stored together after both have passed. The
// encoders' tighter limit and the even sides of a video depend on other options and are left to
// checkTogether.
std::string readSize(const std::string& text, ExportOptions& options) {
    const size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !readInt(text.substr(0, x), w) ||
        !readInt(text.substr(x + 1), h) || w < 1 || h < 1 || w > maxSide || h > maxSide)
        return "--size needs WIDTHxHEIGHT, each from 1 to 16384: '" + text + "'";
    options.width = w;
    options.height = h;
    return "";
}

// "FIRST:END"; checked against the range once every option is known.
std::string readFrames(const std::string& text, ExportOptions& options) {
    // The numbers go straight into options.frames, so a refused text can leave it half filled.
    // That does no harm, since parseCommandLine answers any error with a fresh command line from
    // refuse.
    const size_t colon = text.find(':');
    FrameRange& range = options.frames;
    if (colon == std::string::npos || !readFrame(text.substr(0, colon), range.first) ||
        !readFrame(text.substr(colon + 1), range.end))
        return "--frames needs FIRST:END, two frame numbers from 0: '" + text + "'";
    // END is excluded: "0:120" is 120 frames, 0 to 119, and "5:5" would be none. Since FIRST is at
    // least 0, an accepted END is at least 1 and cannot be mistaken for the -1 that means no
    // --frames.
    if (range.end <= range.first)
        return "--frames needs END after FIRST (frames FIRST to END - 1): '" + text + "'";
    return "";
}

// One of x264's presets, fastest first.
std::string readPreset(const std::string& text, ExportOptions& options) {
    static const char* const names[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                        "medium",    "slow",      "slower",   "veryslow", "placebo"};
    for (const char* name : names)
        if (text == name) {
            // An exact match is needed, so "Fast" is refused. The names are listed three times, in
            // the table above, in the refusal below and in exportUsage, and must be kept the same.
            options.preset = text;
            return "";
        }
    return "--preset needs one of ultrafast, superfast, veryfast, faster, fast, medium, slow, "
           "slower, veryslow, placebo: '" + text + "'";
}

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS", a real day of years 1 to 9999.
std::string readDate(const std::string& text, ExportDate& date) {
    // The length picks one of the two forms before sscanf runs. With a day alone, hour, minute and
    // second keep their zeros, so the date starts at midnight. %n stores how many characters were
    // read, which is compared with the length to refuse anything left over.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    const bool dayOnly = text.size() == 10 &&
                         std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) == 3;
    const bool withTime =
        text.size() == 19 && std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month,
                                         &day, &hour, &minute, &second, &used) == 6;
    // sscanf skips spaces before a number and accepts a plus sign, so a match of the right length
    // is not yet proof of the form. This limits the text to digits and the separators.
    const bool digitsWhereDue = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == 'T' || c == ':';
    });
    // The month's range is tested before daysInMonth is called, so that function is given months 1
    // to 12 alone. It also takes the year, which lets February 29 pass in leap years and be
    // refused in others.
    if (!(dayOnly || withTime) || used != int(text.size()) || !digitsWhereDue || year < 1 ||
        month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return "--date needs YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, a real day: '" + text + "'";
    // The time of day is kept as seconds since midnight: 12:30:15 becomes 43200 + 1800 + 15 =
    // 45015.
    date = ExportDate{year, month, day, double(hour * 3600 + minute * 60 + second)};
    return "";
}

// Stores one option's value and returns the refusal, or an empty string when it is accepted. Just
// what the value shows by itself is checked here; rules between options wait for checkTogether, so
// options can come in any order.
std::string readOption(const std::string& name, const std::string& value, ExportOptions& options) {
    if (name == "--export" || name == "--audio-only") {
        options.output = value;
        // Marks the kind early so that checkOutput knows to expect a sound file's name. For
        // --export the kind keeps its default until checkOutput reads the ending.
        if (name == "--audio-only") options.kind = OutputKind::SoundFile;
        return value.empty() ? name + " needs a file name" : "";
    }
    if (name == "--frames") return readFrames(value, options);
    if (name == "--date") return readDate(value, options.date);
    if (name == "--parts") {
        if (!readInt(value, options.parts) || options.parts < 1 || options.parts > maxParts)
            return "--parts needs a whole number from 1 to 10000: '" + value + "'";
        return "";
    }
    if (name == "--preset") return readPreset(value, options);
    if (name == "--size") return readSize(value, options);
    if (name == "--fps") {
        if (!readInt(value, options.fps) || options.fps < 1 || options.fps > maxFps)
            return "--fps needs a whole number from 1 to 1000: '" + value + "'";
        return "";
    }
    // Whatever reaches this point is taken to be --from or --to, which holds because
    // parseCommandLine lets through only names that takesValue knows. A new option added there
    // without a branch above would be read as the end beat.
    double& beat = name == "--from" ? options.from : options.to;
    if (!readBeat(value, beat))
        return name + " needs a beat between -1000000 and 1000000: '" + value + "'";
    // Records that the user chose the end, so that useDocumentTiming does not replace it with the
    // document's.
    options.toGiven = options.toGiven || name == "--to";
    return "";
}

// Every name here needs its branch in readOption. Flags such as --no-audio stay out of the list,
// because parseCommandLine would otherwise take the next word as their value.
bool takesValue(const std::string& name) {
    return name == "--export" || name == "--size" || name == "--fps" || name == "--from" ||
           name == "--to" || name == "--frames" || name == "--audio-only" || name == "--parts" ||
           name == "--date" || name == "--preset";
}

// The arithmetic needs long long: at 16384x16384, which readSize accepts, the product is 132096 *
// 16512 = 2181169152, more than a 32-bit int holds. That size is refused here, while 1920x1080
// gives 16384 * 1208 = 19791872 and passes.
bool encoderTakes(long long width, long long height) {
    return (8 * width + 1024) * (height + 128) < maxEncoderArea;
}

std::string checkEncoderSize(const ExportOptions& options) {
    if (encoderTakes(options.width, options.height)) return "";
    // Solves the limit for the height at the given width, for the user to try instead. For width
    // 16384 it is 2147483646 / 132096 = 16256 rounded down, minus 128, so 16128. Subtracting 1
    // from the limit matches the strict comparison in encoderTakes.
    const long long height = (maxEncoderArea - 1) / (8LL * options.width + 1024) - 128;
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    return "--size " + size + " is more than the encoders take: at most " +
           std::to_string(options.width) + "x" + std::to_string(height) + " at that width" +
           " ((8 * width + 1024) * (height + 128) must stay below 2^31)";
}

// Needs the final tempo and end beat, so useDocumentTiming calls it after setting both. Comparing
// END is enough because readFrames made FIRST smaller. With 600 frames in the range, "0:600"
// passes and "0:601" is refused. Without --frames the end is -1, which lies below any count.
std::string checkFrames(const ExportOptions& options) {
    const int64_t total = rangeFrames(options);
    if (options.frames.end <= total) return "";
    return "--frames " + std::to_string(options.frames.first) + ":" +
           std::to_string(options.frames.end) + " goes past the end: the range has " +
           std::to_string(total) + " frames (0 to " + std::to_string(total - 1) + ")";
}

// What --audio-only leaves no room for: it writes the whole range's sound.
std::string checkSoundOnly(const std::string& seen) {
    // The spaces around the option make this a whole-word search in seen, which starts with a
    // space and has one after each name.
    for (const char* option : {"--export", "--frames", "--no-audio", "--parts", "--preset"})
        if (seen.find(std::string(" ") + option + " ") != std::string::npos)
            return std::string("--audio-only writes the sound of the whole range; ") + option +
                   " does not go with it";
    return "";
}

// Checks that need every option at once; seen lists the options given.
std::string checkTogether(ExportOptions& options, bool exporting, const std::string& seen) {
    // --audio-only counts as exporting too, so this refusal is for options given with neither of
    // the two.
    if (!exporting)
        return "--size, --fps, --from, --to, --frames, --no-audio, --parts, --date and "
               "--preset need --export OUT";
    if (options.kind == OutputKind::SoundFile)
        if (std::string error = checkSoundOnly(seen); !error.empty()) return error;
    // Without --to the range's end is the document's: checked once it is known.
    if (options.toGiven && options.to <= options.from)
        return "--to must be a later beat than --from";
    // Must come before the checks below, because it replaces the default kind: until it has run, a
    // PNG sequence still looks like a video, so --preset would be let through and an odd size
    // refused.
    if (const std::string error = checkOutput(options); !error.empty()) return error;
    if (options.frames.end >= 0 && options.parts > 0)
        return "--frames and --parts do not go together";
    if (options.kind == OutputKind::PngSequence && seen.find(" --preset ") != std::string::npos)
        return "--preset is for a video; a PNG sequence is not encoded";
    // The range's frames follow the document's tempo: checked once it is known.
    if (options.kind == OutputKind::SoundFile) return "";
    // The picture's size is tested for PNG sequences as well as videos; a sound file has already
    // returned above.
    if (const std::string error = checkEncoderSize(options); !error.empty()) return error;
    // H.264 in 4:2:0 halves both sides for colour.
    if (options.kind == OutputKind::VideoFile && (options.width % 2 || options.height % 2))
        return "a video needs an even width and height: " + std::to_string(options.width) + "x" +
               std::to_string(options.height);
    return "";
}

// %g drops trailing zeros, so an end beat of 128.5 reads "128.5" where std::to_string would give
// "128.500000".
std::string beatText(double beat) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", beat);
    return text;
}

// Starts from a fresh CommandLine, so a refused command carries none of the options or the
// document read so far, just its kind and the reason.
CommandLine refuse(std::string error) {
    CommandLine line;
    line.kind = CommandKind::Error;
    line.error = std::move(error);
    return line;
}
}  // namespace

// Works in three steps: a search for help, one pass that reads each word by itself, then
// checkTogether for the rules between options. The first error ends the parsing. The document's
// own end and tempo are not known here, so an export's range is complete once useDocumentEnd has
// run on the result.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Help wins over every other option, but after "--" each word is a file
    // name: "tarvik -- --help" plays the document named --help.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        // Each word before "--" is compared, even one that stands where a value belongs, so
        // "--export --help" shows the help.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            line.kind = CommandKind::Help;
            return line;
        }
    }
    bool exporting = false, anyOption = false, optionsEnded = false;
    // Each accepted name is added with a space after it. Together with this first space, a search
    // for " --from " finds whole names alone, both for repeats and in checkTogether.
    std::string seen = " ";
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i], value;
        if (!optionsEnded && name == "--") {
            optionsEnded = true;
            continue;
        }
        // An empty word is let in here because name[0] would not be a '-', and it is then refused
        // by its own message. After "--" even a word starting with '-' is a document.
        if (optionsEnded || name.empty() || name[0] != '-') {
            if (!line.document.empty())
                return refuse("only one document can be named: '" + name + "'");
            if (name.empty()) return refuse("the document's name is empty");
            line.document = name;
            continue;
        }
        // Handled before the record of seen options and without setting anyOption, so it may be
        // repeated, and "tarvik --no-watch" still plays instead of being refused for lack of
        // --export.
        if (name == "--no-watch") {
            line.watch = false;
            continue;
        }
        const size_t eq = name.find('=');
        const bool inlineValue = name.rfind("--", 0) == 0 && eq != std::string::npos;
        // The value has to be copied before the name is cut. The split is at the first '=', so
        // "--export=a=b.mp4" gives the name "--export" and the value "a=b.mp4".
        if (inlineValue) value = name.substr(eq + 1), name.resize(eq);
        const bool flag = name == "--no-audio";
        if (!takesValue(name) && !flag) return refuse("unknown option '" + name + "' (try --help)");
        // Reached after any "=value" has been cut off, so "--fps=30 --fps 60" counts as a repeat.
        if (seen.find(" " + name + " ") != std::string::npos)
            return refuse(name + " is given more than once");
        seen += name + " ";
        if (flag) {
            if (inlineValue) return refuse(name + " takes no value");
            line.options.audio = false;
            anyOption = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) return refuse(name + " needs a value");
            // Takes the next word whatever it looks like, which is what lets "--from -4" give a
            // negative beat. Advancing i keeps the loop from reading the value again as an option
            // or a document.
            value = argv[++i];
        }
        if (std::string error = readOption(name, value, line.options); !error.empty())
            return refuse(error);
        exporting = exporting || name == "--export" || name == "--audio-only";
        anyOption = true;
    }
    // Without an export option the command keeps its default kind, Play, together with the
    // document and the watch setting read above.
    if (!anyOption) return line;
    if (std::string error = checkTogether(line.options, exporting, seen); !error.empty())
        return refuse(error);
    // readOption refuses --parts below 1, so 0 can stand for not given. A sound file ends up as
    // Export, since --audio-only and --parts are refused together.
    line.kind = line.options.parts > 0 ? CommandKind::Parts : CommandKind::Export;
    return line;
}

void useDocumentTiming(CommandLine& command, const DocumentTiming& document) {
    const bool ranged = command.kind == CommandKind::Export || command.kind == CommandKind::Parts;
    if (!ranged) return;
    ExportOptions& options = command.options;
    options.beatsPerMinute = document.tempo.beatsPerMinute;
    // Replaces the default runEndBeat before anything is counted. An end given with --to stays,
    // even past the document's own end.
    if (!options.toGiven) options.to = document.endBeat;
    std::string error;
    // With --to this was settled in checkTogether, so it fails just when the document's end is
    // used. A document ending at beat 64 with --from 64 is refused, as the end is excluded and
    // nothing would be left. checkFrames runs only for a range that holds something.
    if (options.to <= options.from)
        error = "the document ends at beat " + beatText(document.endBeat) +
                ", not after --from; give --to to export past its end";
    else
        error = checkFrames(options);
    // This overwrites the whole command, including the options that the reference above points to,
    // so the message has to be complete before it.
    if (!error.empty()) command = refuse(error);
}

DocumentTiming commandDocumentTiming(const CommandLine& command) {
    const char* name = command.document.empty() ? "content.dat" : command.document.c_str();
    ParsedDocument parsed;
    // Only the file's size is held against it: nothing is built here.
    const MemoryBudget memory = documentMemoryBudget();
    // Running out of memory is treated like a file that cannot be read: both give the default
    // timing instead of ending the program at this early step.
    try {
        if (!readParsedDocumentFile(name, memory, parsed, nullptr, UnopenedFile::Silent)) return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
    // The two values fall back separately, so a document that sets a tempo but no end beat keeps
    // its tempo and ends at runEndBeat.
    return DocumentTiming{parsed.endBeat.value_or(runEndBeat), parsed.tempo.value_or(Tempo{})};
}

void useDocumentEnd(CommandLine& command) {
    const bool ranged = command.kind == CommandKind::Export || command.kind == CommandKind::Parts;
    // useDocumentTiming tests the kind as well, but its argument is worked out before the call, so
    // without the test here playing or asking for help would also read the document.
    if (ranged) useDocumentTiming(command, commandDocumentTiming(command));
}

// The status 0 is shared by help, parts, play and export, so a caller has to look at the kind to
// know whether work remains. For --parts, useDocumentEnd must have run before, or the split would
// follow the default end and tempo.
int answerCommandLine(const CommandLine& command) {
    if (command.kind == CommandKind::Help) {
        std::fputs(exportUsage().c_str(), stdout);
        return 0;
    }
    if (command.kind == CommandKind::Error) {
        std::fprintf(stderr, "tarvik: %s\n", command.error.c_str());
        return 2;
    }
    if (command.kind == CommandKind::Parts) std::fputs(partsText(command.options).c_str(), stdout);
    return 0;
}

// Counted anew from the options at each call, so the number follows any change to the beats, fps
// or tempo. It is final once useDocumentTiming has set the document's values.
int64_t rangeFrames(const ExportOptions& options) {
    // The tempo alone ties beats to frames; the offset and rate are not read.
    const FrameClock clock{options.from, options.fps, options.beatsPerMinute, 0.0, 1};
    return frameCount(clock, options.to);
}

FrameRange chosenFrames(const ExportOptions& options) {
    // A negative end means --frames was not given. Both results have the same form, first included
    // and end excluded.
    return options.frames.end < 0 ? FrameRange{0, rangeFrames(options)} : options.frames;
}

std::string partsText(const ExportOptions& options) {
    // A part of a video must hold at least one keyframe interval, while the pictures of a PNG
    // sequence do not depend on each other and can be split down to single frames. The kind is the
    // one checkOutput set from the name.
    const int64_t minimum =
        options.kind == OutputKind::VideoFile ? keyframeInterval(options.fps) : 1;
    std::string text;
    // Each line has the form readFrames accepts, so it can be handed to --frames in another run as
    // it stands.
    for (const FrameRange& part : splitFrames(rangeFrames(options), options.parts, minimum))
        text += std::to_string(part.first) + ":" + std::to_string(part.end) + "\n";
    return text;
}

// The first piece is made a std::string so that + can join the number to it. The end beat comes
// from runEndBeat, but the other defaults and limits are typed into the text and must follow
// ExportOptions and the constants above by hand.
std::string exportUsage() {
    return std::string("Usage: tarvik [--no-watch] [FILE]\n"
           "                             play the document FILE; without it, content.dat\n"
           "                             when there is one, else the built-in production;\n"
           "                             the shader and image files it names are reloaded\n"
           "                             when they change on disk, unless --no-watch is given\n"
           "       tarvik --export OUT [--size WxH] [--fps N] [--from BEAT] [--to BEAT]\n"
           "                    [--frames FIRST:END] [--no-audio] [--parts N] [--date D]\n"
           "                    [--preset NAME] [FILE]\n"
           "       tarvik --audio-only OUT [--fps N] [--from BEAT] [--to BEAT] [FILE]\n"
           "\n"
           "--export renders every frame at its exact beat off screen and writes it with\n"
           "the music; it exports FILE, or what the player would play without it.\n"
           "  --export OUT   a .mp4 or .mkv file (H.264 with AAC audio), or a numbered PNG\n"
           "                 sequence such as frames/%05d.png (frames numbered from 0)\n"
           "  --size WxH     picture size in pixels (default 1920x1080; even for video)\n"
           "  --fps N        frames per second, 1 to 1000 (default 60)\n"
           "  --from BEAT    first beat, included (default 0)\n"
           "  --to BEAT      end beat, excluded (default: where the document ends, its\n"
           "                 end beat, or beat ") +
           std::to_string(int(runEndBeat)) +
           " when it sets none)\n"
           "  --frames A:B   only frames A to B - 1 of that export, as it would have them\n"
           "                 (same pixels, times and PNG numbers; a keyframe at A)\n"
           "  --no-audio     a video without sound\n"
           "  --preset NAME  x264's preset: ultrafast (the default: cheapest to encode,\n"
           "                 largest file), superfast, veryfast, faster, fast, medium,\n"
           "                 slow, slower, veryslow or placebo; the quality stays CRF 18\n"
           "  --date D       the date ShaderToy's iDate starts from, YYYY-MM-DD or\n"
           "                 YYYY-MM-DDTHH:MM:SS (default 2000-01-01T00:00:00); the music's\n"
           "                 time is added, so every run gives the same frames\n"
           "  --parts N      print how N parts split the range (FIRST:END a line; at least\n"
           "                 one keyframe interval, 2 seconds, each) and render nothing\n"
           "  --audio-only OUT  only the sound of the whole range, as the export carries\n"
           "                 it (.m4a or .mka)\n"
           "  --no-watch     play without following the document's files on disk\n"
           "  --help         show this text\n"
           "A .mp4 keeps an index of every frame in memory until it is written, so very\n"
           "long ranges are refused there; a .mkv takes any length.\n"
           "Status: 0 done, 1 the document cannot be read or the export failed (one line\n"
           "says why, and nothing is left under OUT), 2 a refused command line.\n";
}

// With prefix "frames/", suffix ".png" and width 5, index 42 gives "frames/00042.png". The width
// is a minimum: 123456 keeps its six digits. The size test also keeps the subtraction of the two
// sizes from wrapping around.
std::string frameFileName(const FileNamePattern& pattern, long long index) {
    std::string digits = std::to_string(index < 0 ? -index : index);
    if (int(digits.size()) < pattern.width)
        digits.insert(0, size_t(pattern.width) - digits.size(), '0');
    // The sign is added after the padding, so the zeros come between it and the digits and do not
    // count it: -7 at width 3 becomes "-007".
    if (index < 0) digits.insert(0, 1, '-');
    return pattern.prefix + digits + pattern.suffix;
}
