// The music's waveform summary and its columns (see WaveformSummary.h).
#include "rules/WaveformSummary.h"
#include <algorithm>
#include <cmath>

namespace {

int8_t quantise(float value, bool up) {
    // Scaling by 127 keeps both signs within a signed byte; 0.5 becomes 63.5, stored as 63 for a
    // low and 64 for a high.
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 127.0f;
    return int8_t(up ? std::ceil(scaled) : std::floor(scaled));
}

// Samples are read a second of buckets at a time.
constexpr int64_t bucketsPerRead = 2048;

}  // namespace

void WaveformSummary::add(float low, float high) {
    if (levels_.empty()) levels_.emplace_back();
    levels_[0].push_back({quantise(low, false), quantise(high, true)});
}

// Five buckets become three, then two, then one; the odd bucket at the end of a level is paired
// with itself.
void WaveformSummary::finish() {
    if (levels_.empty()) return;
    while (levels_.back().size() > 1) {
        const std::vector<Bucket>& fine = levels_.back();
        std::vector<Bucket> coarse((fine.size() + 1) / 2);
        for (size_t i = 0; i < coarse.size(); ++i) {
            const Bucket& a = fine[2 * i];
            const Bucket& b = 2 * i + 1 < fine.size() ? fine[2 * i + 1] : a;
            coarse[i] = {std::min(a.low, b.low), std::max(a.high, b.high)};
        }
        // Growing levels_ may move its vectors and leave fine dangling, so this comes after the
        // last use of fine, which is bound anew on each pass.
        levels_.push_back(std::move(coarse));
    }
}

size_t WaveformSummary::bytes() const {
    size_t total = 0;
    for (const auto& level : levels_) total += level.capacity() * sizeof(Bucket);
    return total;
}

WaveformRange WaveformSummary::range(double fromSeconds, double toSeconds) const {
    WaveformRange result;
    // Written as negations, these tests also turn away times that are not numbers.
    if (levels_.empty() || !(toSeconds > 0.0) || !(fromSeconds < seconds())) return result;
    size_t level = 0;
    double width = bucketSeconds_;
    // A span of five finest buckets stops at width four, since eight would exceed it; from bucket
    // 3 to 8 it then reads two coarse buckets, 0 and 1.
    while (level + 1 < levels_.size() && width * 2.0 <= toSeconds - fromSeconds) {
        ++level;
        width *= 2.0;
    }
    const std::vector<Bucket>& buckets = levels_[level];
    const double first = std::max(0.0, std::floor(fromSeconds / width));
    const double end = std::min(double(buckets.size()), std::ceil(toSeconds / width));
    int low = 127, high = -127;
    // An empty span lying on a bucket's edge has end equal to first, and the larger bound still
    // gives it that one bucket.
    for (size_t i = size_t(first); double(i) < std::max(end, first + 1.0) && i < buckets.size(); ++i) {
        low = std::min<int>(low, buckets[i].low);
        high = std::max<int>(high, buckets[i].high);
    }
    // The starting values remain crossed only when the loop read no bucket.
    if (low > high) return result;
    return {float(low) / 127.0f, float(high) / 127.0f, true};
}

std::shared_ptr<const WaveformSummary> buildWaveform(const MusicSamples& samples,
                                                     double durationSeconds,
                                                     const std::atomic<bool>& stop) {
    int64_t scale = 1;  // finest buckets per bucket
    // The limit is reached at 4096 seconds: a track of 5000 would need 10240000 buckets, so scale
    // becomes 2 and 5120000 are enough.
    while (durationSeconds * double(finestBucketsPerSecond) / double(scale) >
           double(maxWaveformBuckets))
        scale *= 2;
    auto summary = std::make_shared<WaveformSummary>(double(scale) / double(finestBucketsPerSecond));
    const int64_t count =
        int64_t(std::ceil(durationSeconds * double(finestBucketsPerSecond) / double(scale)));
    std::vector<int64_t> edges;
    std::vector<float> pcm;
    for (int64_t first = 0; first < count; first += bucketsPerRead) {
        // Asked once per batch; stopping drops the partial summary, so a caller gets a finished
        // one or null.
        if (stop) return nullptr;
        const int64_t n = std::min(bucketsPerRead, count - first);
        edges.resize(size_t(n + 1));
        // One edge more than there are buckets: neighbours share an edge, so samples are neither
        // skipped nor counted twice where they meet.
        for (int64_t k = 0; k <= n; ++k)
            edges[size_t(k)] = samples.indexAt((first + k) * scale, finestBucketsPerSecond);
        // An empty bucket (a rate under the bucket's) shows its one sample.
        const int64_t from = edges[0], to = std::max(edges[size_t(n)], from + 1);
        // The extra sample is for a last bucket that is empty: it starts at to and still reads one
        // sample.
        pcm.resize(size_t(to - from + 1));
        samples.read(from, int(pcm.size()), pcm.data());
        for (int64_t k = 0; k < n; ++k) {
            const int64_t a = edges[size_t(k)] - from;
            const int64_t b = std::max(edges[size_t(k + 1)] - from, a + 1);
            const auto [low, high] = std::minmax_element(pcm.begin() + a, pcm.begin() + b);
            summary->add(*low, *high);
        }
    }
    summary->finish();
    return summary;
}

double musicSecondsAt(const BeatRate& rate, double beat) {
    // At 120 beats per minute with no offset, beat 8 lies at 4 seconds.
    return (beat + double(rate.beatOffset)) * 60.0 / double(rate.beatsPerMinute);
}

void waveformColumns(const WaveformSummary& summary, const BeatRate& rate, const BeatAxis& axis,
                     std::vector<WaveformRange>& columns) {
    // A fraction of a pixel at the right gets no column, and a negative width gives none.
    const int count = std::max(0, int(std::floor(axis.width)));
    columns.resize(size_t(count));
    for (int n = 0; n < count; ++n) {
        const float x = axis.left + float(n);
        columns[size_t(n)] = summary.range(musicSecondsAt(rate, axis.beat(x)),
                                           musicSecondsAt(rate, axis.beat(x + 1.0f)));
    }
}
