// Demo: the query for the effect that plays at a beat, and the removals that
// keep references inside the document.
#include "document/Demo.h"
#include <algorithm>

Effect* Demo::effectAt(float beat) const {
    const Event* event = eventAt(beat);
    return event ? event->effect : nullptr;
}

const Event* Demo::eventAt(float beat) const {
    for (const Event* event : events) {
        // Both comparisons are false for NaN, so a NaN beat matches nothing.
        if (beat >= event->start && beat < event->end) return event;
    }
    return nullptr;
}

bool Demo::deleteTexture(Texture* texture) {
    const auto found = std::find(textures.begin(), textures.end(), texture);
    if (found == textures.end()) return false;
    for (Effect* effect : effects) effect->textureInputs.remove(TextureInput::of(texture));
    textures.erase(found);
    return true;
}
