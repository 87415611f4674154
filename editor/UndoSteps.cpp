// The undo steps that are not templates.
#include "editor/UndoSteps.h"
#include <iterator>

size_t heldBytesOf(const Event& event) { return event.name.capacity(); }

size_t heldBytesOf(const Effect& effect) { return effect.name.capacity(); }

size_t heldBytesOf(const ShaderProgram& program) {
    return program.vertexSource.capacity() + program.fragmentSource.capacity() +
           program.vertexPath.capacity() + program.fragmentPath.capacity();
}

size_t heldBytesOf(const Texture& texture) {
    return (texture.image ? texture.image->size : 0) + texture.name.capacity();
}

RangeChange::RangeChange(Event& event, float beforeStart, float beforeEnd)
    : event_(&event), before_{beforeStart, beforeEnd}, after_{event.start, event.end} {}

void RangeChange::undo(Demo&, UndoObserver&) {
    event_->start = before_[0];
    event_->end = before_[1];
}

void RangeChange::redo(Demo&, UndoObserver&) {
    event_->start = after_[0];
    event_->end = after_[1];
}

bool RangeChange::absorb(UndoStep& later) {
    auto* same = dynamic_cast<RangeChange*>(&later);
    if (!same || same->event_ != event_) return false;
    after_[0] = same->after_[0];
    after_[1] = same->after_[1];
    return true;
}

bool RangeChange::changesNothing() const {
    return before_[0] == after_[0] && before_[1] == after_[1];
}

void MusicChange::undo(Demo& demo, UndoObserver& observer) {
    FieldChange::undo(demo, observer);
    observer.musicChanged();
}

void MusicChange::redo(Demo& demo, UndoObserver& observer) {
    FieldChange::redo(demo, observer);
    observer.musicChanged();
}

SourceChange::SourceChange(ShaderProgram& program, std::string beforeVertex,
                           std::string beforeFragment)
    : program_(&program),
      before_{std::move(beforeVertex), std::move(beforeFragment)},
      after_{program.vertexSource, program.fragmentSource} {}

void SourceChange::undo(Demo&, UndoObserver& observer) {
    program_->vertexSource = before_[0];
    program_->fragmentSource = before_[1];
    applied_ = false;
    observer.sourcesChanged(*program_);
}

void SourceChange::redo(Demo&, UndoObserver& observer) {
    program_->vertexSource = after_[0];
    program_->fragmentSource = after_[1];
    applied_ = true;
    observer.sourcesChanged(*program_);
}

bool SourceChange::changesNothing() const {
    return before_[0] == after_[0] && before_[1] == after_[1];
}

size_t SourceChange::heldBytes() const {
    const std::string* held = applied_ ? before_ : after_;
    return held[0].capacity() + held[1].capacity();
}

void EffectRemoval::undo(Demo& demo, UndoObserver&) {
    auto& removed = demo.removedEffects;
    const auto found = std::find(removed.begin(), removed.end(), effect_);
    if (found == removed.end()) return;
    const size_t at = std::min(position_, demo.effects.size());
    Effect* effect = removed.release(found).release();
    demo.effects.insert(demo.effects.begin() + std::ptrdiff_t(at), effect);
}

void EffectRemoval::redo(Demo& demo, UndoObserver&) {
    const auto found = std::find(demo.effects.begin(), demo.effects.end(), effect_);
    if (found == demo.effects.end()) return;
    position_ = size_t(found - demo.effects.begin());
    demo.removeEffect(effect_);
}

namespace {
// Every effect that can hold inputs: listed, and removed but still played.
template <typename Visit>
void forEachEffect(Demo& demo, Visit visit) {
    for (const OwningList<Effect>* list : {&demo.effects, &demo.removedEffects})
        for (Effect* effect : *list) visit(*effect);
}
}  // namespace

void TextureDeletion::redo(Demo& demo, UndoObserver& observer) {
    const TextureInput input = TextureInput::of(texture_.object());
    uses_.clear();
    forEachEffect(demo, [&](Effect& effect) {
        Uses uses{&effect, {}};
        size_t position = 0;
        for (const TextureInput& entry : effect.textureInputs) {
            if (entry == input) uses.positions.push_back(position);
            ++position;
        }
        if (uses.positions.empty()) return;
        effect.textureInputs.remove(input);
        uses_.push_back(std::move(uses));
    });
    texture_.takeOut(observer);
}

void TextureDeletion::undo(Demo&, UndoObserver&) {
    texture_.putBack();
    const TextureInput input = TextureInput::of(texture_.object());
    for (const Uses& uses : uses_) {
        auto& list = uses.effect->textureInputs;
        for (size_t position : uses.positions)
            list.insert(std::next(list.begin(), std::ptrdiff_t(std::min(position, list.size()))),
                        input);
    }
}
