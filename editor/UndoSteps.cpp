// The undo steps that are not templates.
#include "editor/UndoSteps.h"
#include <iterator>

// Sizes what a step keeps and carries out the non-template steps on the document. Range, source
// and music steps move values between the step and the object it points at, while the two removal
// steps first note every reference to their object, then clear those references and let the
// Membership take the object out. Their undo runs the other way: the object returns to its list,
// then the noted places name it again. The notes are rebuilt by redo, so a removal's redo has to
// run before its undo.
size_t heldBytesOf(const Event& event) { return event.name.capacity(); }

size_t heldBytesOf(const Effect& effect) { return effect.name.capacity(); }

size_t heldBytesOf(const ShaderProgram& program) {
    return program.vertexSource.capacity() + program.fragmentSource.capacity() +
           program.vertexPath.capacity() + program.fragmentPath.capacity();
}

size_t heldBytesOf(const Texture& texture) {
    // A texture without an image counts only its name; capacity is used because it is the storage
    // allocated, not the length in use.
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

// Keeps this step's oldest range and takes the later step's newest: 4-8 to 5-9 followed by 5-9 to
// 6-10 becomes 4-8 to 6-10. A step of another kind, or for another event, is refused and both stay
// unchanged.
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
    // The tracks are exchanged first, so the observer finds the restored one in the document when
    // it is told.
    FieldChange::undo(demo, observer);
    observer.musicChanged();
}

void MusicChange::redo(Demo& demo, UndoObserver& observer) {
    FieldChange::redo(demo, observer);
    observer.musicChanged();
}

SourceChange::SourceChange(ShaderProgram& program, std::string beforeVertex,
                           std::string beforeFragment)
    : program_(&program), other_{std::move(beforeVertex), std::move(beforeFragment)} {}

// Its own inverse: running it twice restores both sides, which is why undo and redo share it. The
// observer hears once, after both texts are in place, and so never sees a mixed pair.
void SourceChange::exchange(UndoObserver& observer) {
    std::swap(program_->vertexSource, other_[0]);
    std::swap(program_->fragmentSource, other_[1]);
    observer.sourcesChanged(*program_);
}

bool SourceChange::absorb(UndoStep& later) {
    auto* same = dynamic_cast<SourceChange*>(&later);
    return same && same->program_ == program_;
}

// Only asked of the open step, which is applied: the program holds the new
// sources.
bool SourceChange::changesNothing() const {
    return other_[0] == program_->vertexSource && other_[1] == program_->fragmentSource;
}

size_t SourceChange::heldBytes() const { return other_[0].capacity() + other_[1].capacity(); }

void EffectRemoval::redo(Demo& demo, UndoObserver& observer) {
    Effect* removed = effect_.object();
    // An effect no longer in the list leaves the step as it was, including the references noted
    // earlier.
    if (std::find(demo.effects.begin(), demo.effects.end(), removed) == demo.effects.end())
        return;
    players_.clear();
    for (Event* event : demo.events)
        if (event->effect == removed) {
            event->effect = nullptr;
            players_.push_back(event);
        }
    uses_.clear();
    for (Effect* effect : demo.effects) {
        Uses uses{effect, {}};
        size_t position = 0;
        for (Effect*& entry : effect->effectInputs) {
            if (entry == removed) {
                // Cleared in place rather than erased, so the list keeps its length and the noted
                // positions still fit on undo.
                entry = nullptr;
                uses.positions.push_back(position);
            }
            ++position;
        }
        if (!uses.positions.empty()) uses_.push_back(std::move(uses));
    }
    effect_.takeOut(observer);
}

void EffectRemoval::undo(Demo&, UndoObserver&) {
    effect_.putBack();
    Effect* removed = effect_.object();
    for (Event* event : players_) event->effect = removed;
    for (const Uses& uses : uses_)
        for (size_t position : uses.positions)
            *std::next(uses.effect->effectInputs.begin(), std::ptrdiff_t(position)) = removed;
}

void TextureDeletion::redo(Demo& demo, UndoObserver& observer) {
    const TextureInput input = TextureInput::of(texture_.object());
    uses_.clear();
    for (Effect* listed : demo.effects) {
        Effect& effect = *listed;
        Uses uses{&effect, {}};
        size_t position = 0;
        for (const TextureInput& entry : effect.textureInputs) {
            if (entry == input) uses.positions.push_back(position);
            ++position;
        }
        if (uses.positions.empty()) continue;
        // Drops every equal entry at once, so the positions had to be noted beforehand; they count
        // in the full list.
        effect.textureInputs.remove(input);
        uses_.push_back(std::move(uses));
    }
    texture_.takeOut(observer);
}

void TextureDeletion::undo(Demo&, UndoObserver&) {
    texture_.putBack();
    const TextureInput input = TextureInput::of(texture_.object());
    for (const Uses& uses : uses_) {
        auto& list = uses.effect->textureInputs;
        // Ascending order matters, as each insertion shifts what follows. From A T B T the
        // positions are 1 and 3 and A B remains; inserting at 1 gives A T B, then at 3 gives A T B
        // T.
        for (size_t position : uses.positions)
            list.insert(std::next(list.begin(), std::ptrdiff_t(std::min(position, list.size()))),
                        input);
    }
}
