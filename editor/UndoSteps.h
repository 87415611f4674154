// The kinds of undo step the editor records, one per kind of edit:
//
// - FieldChange: one field of a document object (a name, an event's effect,
//   an effect's shader, feedback switch or input list, a program's file
//   name), kept as its old and new value;
// - RangeChange: an event's start and end (a timeline drag);
// - MusicChange: the document's track, shared with the playback, never copied;
// - SourceChange: a program's two sources as a whole ("Load" of the shader
//   editor, its ShaderToy header, a burst of typing into its text);
// - Added / Removed: an object put into or taken out of one of the document's
//   lists (events, effects, shader programs, textures); the step owns the
//   object while it is out of the document;
// - EffectRemoval: "Remove effect", the effect taken out together with every
//   reference to it (the events that played it, other effects' inputs), so
//   what plays afterwards is what Save writes and a restart plays;
// - TextureDeletion: a texture taken out together with every input that
//   referred to it.
//
// Each step refers to document objects by pointer; the history's order
// guarantees they are alive and where the step left them whenever it runs.
//
// What a step holds for the budget is counted where it is large: texts,
// tracks, and the objects it has taken out of the document (a texture with
// its image file, a program with its sources). Small values count nothing.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "document/ByteBuffer.h"
#include "document/Demo.h"
#include "editor/UndoHistory.h"

// What a value kept by a step holds beyond its own size.
template <typename T>
size_t heldBytesOf(const T&) {
    return 0;
}
inline size_t heldBytesOf(const std::string& text) { return text.capacity(); }
inline size_t heldBytesOf(const std::shared_ptr<ByteBuffer>& track) {
    return track ? track->size : 0;
}
size_t heldBytesOf(const Event& event);
size_t heldBytesOf(const Effect& effect);
size_t heldBytesOf(const ShaderProgram& program);
size_t heldBytesOf(const Texture& texture);

// Holds the one value the field does not (its old value while the step is
// applied, the new one once undone); undo and redo exchange the two, so the
// step never keeps a second copy of what the document holds.
template <typename T>
class FieldChange : public UndoStep {
public:
    // The field already holds its new value.
    FieldChange(T& field, T before) : field_(&field), other_(std::move(before)) {}

    void undo(Demo&, UndoObserver&) override { std::swap(*field_, other_); }
    void redo(Demo&, UndoObserver&) override { std::swap(*field_, other_); }
    // The later step's old value is this one's new one: this step's old
    // value is all there is to keep.
    bool absorb(UndoStep& later) override {
        auto* same = dynamic_cast<FieldChange*>(&later);
        return same && same->field_ == field_;
    }
    // Only asked of an applied step.
    bool changesNothing() const override { return other_ == *field_; }
    size_t heldBytes() const override { return heldBytesOf(other_); }

private:
    T* field_;
    T other_;
};

template <typename T>
std::unique_ptr<UndoStep> fieldChange(T& field, T before) {
    return std::make_unique<FieldChange<T>>(field, std::move(before));
}

class RangeChange : public UndoStep {
public:
    // The event already has its new range.
    RangeChange(Event& event, float beforeStart, float beforeEnd);

    void undo(Demo&, UndoObserver&) override;
    void redo(Demo&, UndoObserver&) override;
    bool absorb(UndoStep& later) override;
    bool changesNothing() const override;

private:
    Event* event_;
    float before_[2];
    float after_[2];
};

class MusicChange : public FieldChange<std::shared_ptr<ByteBuffer>> {
public:
    // The document already holds its new track.
    MusicChange(Demo& demo, std::shared_ptr<ByteBuffer> before)
        : FieldChange(demo.music, std::move(before)) {}

    void undo(Demo& demo, UndoObserver& observer) override;
    void redo(Demo& demo, UndoObserver& observer) override;
};

// Holds one pair of sources, the pair the program does not hold (its old
// sources while the step is applied, the new ones once it is undone): undo
// and redo exchange them with the program's, so a reload of a large source
// keeps one copy in the step, and the budget counts exactly that copy.
class SourceChange : public UndoStep {
public:
    // The program already holds its new sources.
    SourceChange(ShaderProgram& program, std::string beforeVertex, std::string beforeFragment);

    void undo(Demo&, UndoObserver& observer) override { exchange(observer); }
    void redo(Demo&, UndoObserver& observer) override { exchange(observer); }
    // The later step's old sources are this one's new ones: only this step's
    // old sources are kept.
    bool absorb(UndoStep& later) override;
    bool changesNothing() const override;
    size_t heldBytes() const override;

private:
    void exchange(UndoObserver& observer);

    ShaderProgram* program_;
    std::string other_[2];  // vertex, fragment
};

// One object's membership of a document list, at a fixed position.
template <typename T>
class Membership {
public:
    Membership(OwningList<T>& list, T* object) : list_(&list), object_(object) {}

    // Out of the list into held_ (remembering where it stood); the observer
    // hears that it left.
    void takeOut(UndoObserver& observer) {
        const auto found = std::find(list_->begin(), list_->end(), object_);
        if (found == list_->end()) return;
        position_ = size_t(found - list_->begin());
        held_ = list_->release(found);
        observer.leaving(*object_);
    }
    void putBack() {
        if (!held_) return;
        const size_t at = std::min(position_, list_->size());
        list_->insert(list_->begin() + std::ptrdiff_t(at), held_.release());
    }
    T* object() const { return object_; }
    size_t heldBytes() const { return held_ ? heldBytesOf(*held_) : 0; }

private:
    OwningList<T>* list_;
    T* object_;
    size_t position_ = 0;
    std::unique_ptr<T> held_;
};

// An object the editor appended (New event, New effect, New, Load image).
template <typename T>
class Added : public UndoStep {
public:
    // object is already in list.
    Added(OwningList<T>& list, T* object) : member_(list, object) {}

    void undo(Demo&, UndoObserver& observer) override { member_.takeOut(observer); }
    void redo(Demo&, UndoObserver&) override { member_.putBack(); }
    size_t heldBytes() const override { return member_.heldBytes(); }

private:
    Membership<T> member_;
};

// An object the editor takes out (Delete event); performed by the history.
template <typename T>
class Removed : public UndoStep {
public:
    Removed(OwningList<T>& list, T* object) : member_(list, object) {}

    void undo(Demo&, UndoObserver&) override { member_.putBack(); }
    void redo(Demo&, UndoObserver& observer) override { member_.takeOut(observer); }
    size_t heldBytes() const override { return member_.heldBytes(); }

private:
    Membership<T> member_;
};

// Performed by the history. An input that named the effect stays in its
// list as a none entry, as the file stores it, so the inputs after it keep
// their texture units.
class EffectRemoval : public UndoStep {
public:
    EffectRemoval(Demo& demo, Effect& effect) : effect_(demo.effects, &effect) {}

    void undo(Demo& demo, UndoObserver& observer) override;
    void redo(Demo& demo, UndoObserver& observer) override;
    size_t heldBytes() const override { return effect_.heldBytes(); }

private:
    // Where an effect's inputs named the removed effect, in ascending order.
    struct Uses {
        Effect* effect;
        std::vector<size_t> positions;
    };
    Membership<Effect> effect_;
    std::vector<Event*> players_;
    std::vector<Uses> uses_;
};

// Performed by the history.
class TextureDeletion : public UndoStep {
public:
    TextureDeletion(Demo& demo, Texture& texture) : texture_(demo.textures, &texture) {}

    void undo(Demo& demo, UndoObserver& observer) override;
    void redo(Demo& demo, UndoObserver& observer) override;
    size_t heldBytes() const override { return texture_.heldBytes(); }

private:
    // Where an effect's inputs named the texture, in ascending order.
    struct Uses {
        Effect* effect;
        std::vector<size_t> positions;
    };
    Membership<Texture> texture_;
    std::vector<Uses> uses_;
};
