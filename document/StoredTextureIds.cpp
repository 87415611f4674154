// Texture input numbers between a file and this process's GL names.
#include "document/StoredTextureIds.h"
#include "document/Demo.h"

StoredTextureIds::StoredTextureIds(const std::vector<uint32_t>& textureNames) {
    for (uint32_t name : textureNames) {
        if (name == 0) continue;
        names_.push_back(name);
        storedOf_.emplace(name, uint32_t(names_.size()));
    }
}

static std::vector<uint32_t> namesOf(const std::vector<Texture*>& textures) {
    std::vector<uint32_t> names;
    for (const Texture* texture : textures) names.push_back(texture ? texture->id : 0);
    return names;
}

StoredTextureIds::StoredTextureIds(const std::vector<Texture*>& textures)
    : StoredTextureIds(namesOf(textures)) {}

uint32_t StoredTextureIds::stored(uint32_t id) const {
    const auto found = storedOf_.find(id);
    return found == storedOf_.end() ? id : found->second;
}

uint32_t StoredTextureIds::loaded(uint32_t stored) const {
    return stored >= 1 && stored <= names_.size() ? names_[stored - 1] : stored;
}

void loadTextureInputs(Demo& demo) {
    const StoredTextureIds ids(demo.textures);
    for (Effect* effect : demo.effects)
        for (uint32_t& input : effect->textureInputs) input = ids.loaded(input);
}
