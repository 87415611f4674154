// An ordered collection that owns its entries: the Demo's events, effects,
// shader programs and textures. It reads like a vector of plain pointers
// (iteration, indexing and std::find see T*), while every entry is held by a
// unique_ptr, so erasing an entry or dropping the list destroys what it held.
#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

template <typename T>
class OwningList {
    using Store = std::vector<std::unique_ptr<T>>;

public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator() = default;
        explicit iterator(typename Store::const_iterator at) : at_(at) {}
        T* operator*() const { return at_->get(); }
        iterator& operator++() { ++at_; return *this; }
        iterator operator++(int) { iterator old = *this; ++at_; return old; }
        iterator& operator--() { --at_; return *this; }
        iterator& operator+=(difference_type n) { at_ += n; return *this; }
        iterator operator+(difference_type n) const { return iterator(at_ + n); }
        iterator operator-(difference_type n) const { return iterator(at_ - n); }
        difference_type operator-(const iterator& other) const { return at_ - other.at_; }
        T* operator[](difference_type n) const { return at_[n].get(); }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }
        bool operator<(const iterator& other) const { return at_ < other.at_; }
        typename Store::const_iterator base() const { return at_; }

    private:
        typename Store::const_iterator at_;
    };
    using const_iterator = iterator;

    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;

    iterator begin() const { return iterator(store_.cbegin()); }
    iterator end() const { return iterator(store_.cend()); }
    size_t size() const { return store_.size(); }
    bool empty() const { return store_.empty(); }
    T* operator[](size_t i) const { return store_[i].get(); }
    T* front() const { return store_.front().get(); }
    T* back() const { return store_.back().get(); }

    // Takes ownership of entry (which must not be owned elsewhere).
    T* push_back(T* entry) {
        store_.emplace_back(entry);
        return entry;
    }
    T* push_back(std::unique_ptr<T> entry) {
        store_.push_back(std::move(entry));
        return store_.back().get();
    }
    // Takes ownership of entry and puts it before `at`.
    T* insert(iterator at, T* entry) {
        store_.emplace(at.base(), entry);
        return entry;
    }
    // Destroys the entry at `at`; the others keep their order.
    iterator erase(iterator at) { return iterator(store_.erase(at.base())); }
    // Hands the entry at `at` to the caller instead of destroying it.
    std::unique_ptr<T> release(iterator at) {
        std::unique_ptr<T> entry = std::move(store_[size_t(at - begin())]);
        store_.erase(at.base());
        return entry;
    }
    void clear() { store_.clear(); }
    // The entries as plain pointers, for code that takes a vector.
    std::vector<T*> pointers() const {
        std::vector<T*> all;
        for (T* entry : *this) all.push_back(entry);
        return all;
    }

private:
    Store store_;
};
