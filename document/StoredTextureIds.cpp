// Texture input numbers between a file and the document's Texture objects.
#include "document/StoredTextureIds.h"
#include "document/Demo.h"

StoredTextureIds::StoredTextureIds(const std::vector<Texture*>& textures) {
    for (Texture* texture : textures) {
        if (!texture || !texture->decodes()) continue;
        decoded_.push_back(texture);
        storedOf_.emplace(texture, uint32_t(decoded_.size()));
    }
}

uint32_t StoredTextureIds::stored(const TextureInput& input) const {
    switch (input.kind) {
    case TextureInputKind::None: return 0;
    case TextureInputKind::Bare: return input.name;
    case TextureInputKind::Image: {
        const auto found = storedOf_.find(input.texture);
        return found == storedOf_.end() ? 0 : found->second;
    }
    // The music is stored as none here; its own section says which inputs
    // take it, so readers without that section see no texture.
    case TextureInputKind::Music: return 0;
    }
    return 0;
}

TextureInput StoredTextureIds::loaded(uint32_t stored) const {
    if (stored >= 1 && stored <= decoded_.size()) return TextureInput::of(decoded_[stored - 1]);
    return TextureInput::bare(stored);
}

void loadTextureInputs(Demo& demo) {
    const StoredTextureIds ids(demo.textures.pointers());
    for (Effect* effect : demo.effects)
        for (TextureInput& input : effect->textureInputs)
            if (input.kind == TextureInputKind::Bare) input = ids.loaded(input.name);
}
