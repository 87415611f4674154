// MP3 fixtures made at test time with sox and lame: one part per format, each
// a sine, joined end to end as `cat a.mp3 b.mp3` joins them, so the stream
// changes rate or channel count where a part starts.
#pragma once
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

struct Mp3Part {
    int rate;
    int channels;
    double hertz;
    double seconds;
};

// The parts' MP3s joined; empty when sox or lame fails.
inline std::vector<unsigned char> joinedMp3(const std::vector<Mp3Part>& parts) {
    char name[] = "/tmp/tarvik-mp3-XXXXXX";
    const std::string dir = mkdtemp(name);
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Mp3Part& p = parts[i];
        const std::string wav = dir + "/" + std::to_string(i) + ".wav";
        const std::string mp3 = dir + "/" + std::to_string(i) + ".mp3";
        // lame would pick another rate for a low bitrate; each part keeps its own.
        const std::string bitrate = p.rate >= 32000 ? "128" : "32";
        const std::string kilohertz = std::to_string(p.rate / 1000.0);
        const std::string make = "sox -n -r " + std::to_string(p.rate) + " -c " +
                                 std::to_string(p.channels) + " -b 16 " + wav + " synth " +
                                 std::to_string(p.seconds) + " sine " + std::to_string(p.hertz) +
                                 " vol 0.5 && lame --quiet -b " + bitrate + " --resample " + kilohertz + " " + wav +
                                 " " + mp3;
        if (std::system(make.c_str()) != 0) return {};
        joined += " " + mp3;
    }
    std::system(("cat" + joined + " > " + dir + "/joined.mp3").c_str());
    std::ifstream file(dir + "/joined.mp3", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::system(("rm -rf '" + dir + "'").c_str());
    return bytes;
}

// The frequency of a sine from its zero crossings over frames
// [first, first + count) of interleaved samples (stride per frame, channel
// the one read) at rate frames a second.
template <typename Sample>
double sineHertz(const std::vector<Sample>& samples, size_t first, size_t count, size_t stride,
                 size_t channel, double rate) {
    int crossings = 0;
    const auto at = [&](size_t frame) { return samples[frame * stride + channel] < 0; };
    for (size_t i = first + 1; i < first + count; ++i) crossings += at(i - 1) != at(i);
    return crossings * rate / double(count) / 2.0;
}
