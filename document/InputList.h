// The edits the effect manager makes to an effect's input lists (the
// textures by GL name and the input effects): remove every entry equal to a
// value, and swap an entry with its neighbour. Entries are addressed by their
// position, so a list that holds one value several times is edited at the
// row the user pressed; a position without the neighbour asked for changes
// nothing.
#pragma once
#include <cstddef>
#include <iterator>
#include <list>
#include <utility>

template <typename T>
void removeEvery(std::list<T>& list, const T& value) {
    list.remove(value);
}

// Swaps the entries at position and position + 1; false when there is no such pair.
template <typename T>
bool swapWithNext(std::list<T>& list, size_t position) {
    if (list.size() < 2 || position >= list.size() - 1) return false;
    auto entry = std::next(list.begin(), std::ptrdiff_t(position));
    std::swap(*entry, *std::next(entry));
    return true;
}

template <typename T>
bool swapWithPrevious(std::list<T>& list, size_t position) {
    return position > 0 && swapWithNext(list, position - 1);
}

// What one row of an input list asked for in this frame, carried out after
// the list has been drawn.
template <typename T>
struct InputListEdit {
    enum class Kind { none, remove, up, down };
    Kind kind = Kind::none;
    size_t position = 0;
    T value{};

    void apply(std::list<T>& list) const {
        switch (kind) {
        case Kind::none: break;
        case Kind::remove: removeEvery(list, value); break;
        case Kind::up: swapWithPrevious(list, position); break;
        case Kind::down: swapWithNext(list, position); break;
        }
    }
};
