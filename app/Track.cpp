// Chooses between a document's own music and the embedded track.
#include "app/Track.h"
#include "app/EmbeddedAssets.h"
#include "document/Demo.h"

Track documentTrack(const Demo* demo) {
    std::shared_ptr<ByteBuffer> music = demo ? demo->music : nullptr;
    if (music && music->size > 0) {
        const void* bytes = music->bytes;
        const size_t size = music->size;
        return Track{std::move(music), bytes, size};
    }
    return Track{nullptr, embeddedMusic, size_t(embeddedMusicLength)};
}
