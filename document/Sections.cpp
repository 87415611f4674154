// The signature and framing of the sections after the document record.
#include "document/Sections.h"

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
