// The run-time memory one document may take beyond its file: decoded images
// (their GL textures), effect outputs (their textures), and what the undo
// history keeps of objects taken out of the document. A small file can claim
// gigabytes through image headers or long effect chains, and a hundred undo
// steps can hold a hundred large images, so every such allocation is reserved
// here first and refused past the limit.
//
// The document comes first: what a yielder holds (the undo history) is
// counted like the rest but given back, oldest first, whenever a reservation
// of the document would not fit otherwise. A yielder's own reservations never
// make another yielder give way.
//
// A budget belongs to whoever owns the document's lifetime (the player's
// session, the export) and is passed by reference to whatever reserves from
// it. Counting is not synchronised: only the thread that owns the budget
// reserves and releases; a worker thread is handed the limit, which never
// changes, as a value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Holds memory only while nothing firmer needs it.
class MemoryYielder {
public:
    virtual ~MemoryYielder() = default;
    // Gives back at least bytes of what it holds (through releaseYielding),
    // or all of it when it holds less.
    virtual void yieldMemory(size_t bytes) = 0;
};

class MemoryBudget {
public:
    explicit MemoryBudget(size_t limitBytes) : limit_(limitBytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // True and counted when bytes fit in what is left, once the yielders have
    // given back what they must; false and nothing counted otherwise.
    bool reserve(size_t bytes);
    // Gives back what an earlier reserve took (never below zero).
    void release(size_t bytes);

    // A yielder's own holdings: counted only when they fit as things are.
    bool reserveYielding(size_t bytes);
    void releaseYielding(size_t bytes);
    void addYielder(MemoryYielder& yielder);
    void removeYielder(MemoryYielder& yielder);

    size_t used() const { return used_; }
    size_t limit() const { return limit_; }
    // What a reserve could still take: what is left plus what yielders hold.
    size_t available() const { return limit_ - (used_ - yielding_); }
    size_t yielding() const { return yielding_; }

private:
    const size_t limit_;
    size_t used_ = 0;      // everything counted, yielders' holdings included
    size_t yielding_ = 0;  // the part of used_ that yielders hold
    std::vector<MemoryYielder*> yielders_;
};

// Bytes of one RGBA8 image of width x height, computed in size_t; 0 for a
// negative size and SIZE_MAX when the product does not fit.
size_t rgbaBytes(int64_t width, int64_t height);

// Parses a TARVIK_MEMORY_BUDGET_MB value: a whole number of MiB. Returns the
// default (2 GiB) for null, empty or malformed text.
size_t parseBudgetSetting(const char* text);

// The budget of one document side: 2 GiB unless TARVIK_MEMORY_BUDGET_MB
// sets another (in MiB), read from the environment now.
MemoryBudget documentMemoryBudget();
