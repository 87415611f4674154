// Reading the decoded stretch, with silence all around it.
#include "rules/MusicPcm.h"
#include "rules/SoundLevel.h"

int16_t sampleAt(const MusicPcm& pcm, int64_t index) {
    // The stretch starts two samples per frame into the track: with first at 100, index 205 reads
    // samples[5] and index 199 gives -1, silence.
    const int64_t at = index - 2 * pcm.first;
    if (at < 0 || at >= int64_t(pcm.samples.size())) return 0;
    return pcm.samples[size_t(at)];
}

int soundLevelAt(const MusicPcm& pcm, int64_t frame) {
    int sum = 0;
    for (int i = 0; i < soundLevelSamples; ++i)
        sum += sampleMagnitude(sampleAt(pcm, 2 * frame + i));
    return sum / soundLevelSamples;
}
