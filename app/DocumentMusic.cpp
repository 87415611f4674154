// Chooses between a document's own music and the embedded track.
#include "app/DocumentMusic.h"
#include "app/EmbeddedAssets.h"
#include "document/Demo.h"

MusicBytes documentMusic(const Demo* demo) {
    std::shared_ptr<ByteBuffer> music = demo ? demo->music : nullptr;
    if (music && music->size > 0) {
        const void* bytes = music->bytes;
        const size_t size = music->size;
        return MusicBytes{std::move(music), bytes, size};
    }
    return MusicBytes{nullptr, embeddedMusic, size_t(embeddedMusicLength)};
}
