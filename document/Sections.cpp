// The signature and framing of the sections after the document record.
#include "document/Sections.h"
#include <algorithm>
#include <utility>

// Frames the data after the document record and merges what a file held there with what is written
// now. On reading, startSections must find the signature before readSection takes the sections one
// by one. On writing, withKeptSections settles which sections go out and in which order, and
// appendSections frames its result. Hashes of the parts as read link the two: kept bytes that
// depend on other data go back only while those hashes still match.
bool startSections(Reader& in) {
    return in.skipIf(sectionsSignature.data(), sectionsSignature.size());
}

bool readSection(Reader& in, Section& section) {
    if (in.remaining() < sectionHeaderBytes) {
        in.fail("file ends inside a section header");
        return false;
    }
    uint32_t tagBytes = 0;
    in.readU32(tagBytes);
    // The low byte is the first character, so 0x64636261 becomes "abcd", the order in which
    // appendSections writes the tag.
    for (size_t i = 0; i < section.tag.size(); ++i)
        section.tag[i] = char((tagBytes >> (8 * i)) & 0xFF);
    return in.readU32(section.version) && in.readBlock(section.body, section.length);
}

void appendSections(std::vector<unsigned char>& out, const std::vector<SectionOut>& sections) {
    if (sections.empty()) return;
    out.insert(out.end(), sectionsSignature.begin(), sectionsSignature.end());
    for (const SectionOut& section : sections) {
        out.insert(out.end(), section.tag.begin(), section.tag.end());
        appendU32(out, section.version);
        appendBlock(out, section.body.data(), uint32_t(section.body.size()));
    }
}

uint64_t hashBytes(uint64_t hash, const void* bytes, size_t size) {
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    // The product wraps modulo 2^64, as FNV-1a intends. Hashing in pieces equals hashing the
    // joined bytes in one call.
    for (size_t i = 0; i < size; ++i) {
        hash ^= at[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool safeToCopy(const SectionTag& tag) { return tag[3] >= 'a' && tag[3] <= 'z'; }

uint64_t hashKnownPart(uint64_t hash, const SectionTag& tag, const unsigned char* part,
                       size_t size) {
    // The length goes in before the part, so bytes that move from one section to the next change
    // the hash even when the joined bytes stay the same.
    hash = hashBytes(hash, tag.data(), tag.size());
    const uint64_t length = size;
    hash = hashBytes(hash, &length, sizeof length);
    return hashBytes(hash, part, size);
}

namespace {
// The current sections in the order they are written: those the file had in
// its order, then the rest; each with the kept section it continues, if any.
std::vector<std::pair<SectionOut, const KeptSection*>> knownInFileOrder(
    std::vector<SectionOut>& current, const KeptSections& kept) {
    std::vector<std::pair<SectionOut, const KeptSection*>> ordered;
    std::vector<bool> taken(current.size(), false);
    for (const KeptSection& read : kept.sections) {
        if (!read.known) continue;
        // A taken entry has been moved from and must not match again. An empty section is accepted
        // here because the file had it.
        for (size_t i = 0; i < current.size(); ++i)
            if (!taken[i] && current[i].tag == read.tag) {
                taken[i] = true;
                ordered.emplace_back(std::move(current[i]), &read);
                break;
            }
    }
    for (size_t i = 0; i < current.size(); ++i)
        if (!taken[i] && !current[i].empty) ordered.emplace_back(std::move(current[i]), nullptr);
    return ordered;
}

bool dependsOnTheRest(const KeptSections& kept) {
    for (const KeptSection& read : kept.sections)
        if (!read.known && !safeToCopy(read.tag)) return true;
    return false;
}

// The tail goes back on only while the part it extends is as it was read.
void continueKnown(SectionOut& section, const KeptSection& read) {
    // With the same version there is no tail to restore. If the hash differs, the section keeps
    // its own version and goes out without the tail.
    if (read.version == section.version ||
        hashBytes(hashStart, section.body.data(), section.body.size()) != read.readPart)
        return;
    section.version = read.version;
    section.body.insert(section.body.end(), read.bytes.begin(), read.bytes.end());
}
}  // namespace

std::vector<SectionOut> withKeptSections(std::vector<SectionOut> current, const KeptSections& kept,
                                         const std::function<uint64_t()>& recordHash) {
    if (kept.empty()) {
        current.erase(std::remove_if(current.begin(), current.end(),
                                     [](const SectionOut& section) { return section.empty; }),
                      current.end());
        return current;
    }
    auto known = knownInFileOrder(current, kept);
    bool unchanged = false;
    if (dependsOnTheRest(kept)) {
        uint64_t hash = recordHash();
        // This has to run before continueKnown adds any tail, since kept.understood covers only
        // the parts this version reads.
        for (const auto& entry : known)
            hash = hashKnownPart(hash, entry.first.tag, entry.first.body.data(),
                                 entry.first.body.size());
        unchanged = hash == kept.understood;
    }
    std::vector<SectionOut> out;
    size_t next = 0;  // the next of known to write
    // Entries paired with a kept section come first in known, in file order, so one cursor
    // suffices. If the file held A, x, B with x safe to copy, and current is B, A, C, the result
    // is A, x, B, C.
    for (const KeptSection& read : kept.sections) {
        if (read.known) {
            if (next < known.size() && known[next].second == &read) {
                continueKnown(known[next].first, read);
                out.push_back(std::move(known[next++].first));
            }
        } else if (safeToCopy(read.tag) || unchanged) {
            out.push_back(SectionOut{read.tag, read.version, read.bytes});
        }
    }
    for (; next < known.size(); ++next) out.push_back(std::move(known[next].first));
    return out;
}
