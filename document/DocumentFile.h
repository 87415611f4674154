// The document file: reading and writing a whole Demo.
//
// Reading runs in two steps. Parsing, here, turns the file's bytes into a
// ParsedDocument, a plain image of the records with every key reference
// already resolved to an index; it makes no GL object and fails as a whole,
// with one reason, on anything it cannot read. Building turns a successful
// parse into a Demo, compiling shaders and uploading textures in file order;
// that needs GL and lives in render/DocumentBuild.h. So a damaged file never
// leaves half-made GL objects behind.
//
// Keys: on writing, the events, effects and shader programs of a document are
// numbered 1, 2, 3 ... in that order before any record is written, and a
// reference to an object that is not written is 0. On reading, keys are
// opaque: one table covers the three keyed kinds, a later record with an
// equal key replaces the earlier one, and a key that is 0, unknown or names
// an object of another kind resolves to none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include "document/MusicInputsSection.h"
#include "document/StoredTextureIds.h"
#include "document/TempoSection.h"
#include "document/SyncTracksSection.h"

struct Demo;
class MemoryBudget;

// Key numbering for writing one document.
class DocumentKeys {
public:
    explicit DocumentKeys(const Demo& demo);
    // The object's key, 0 for none or for an object that is not written.
    uint32_t keyOf(const void* object) const;
    // The number written for a texture input (see StoredTextureIds).
    uint32_t textureIdOf(const TextureInput& input) const { return textureIds_.stored(input); }

private:
    std::unordered_map<const void*, uint32_t> keys_;
    StoredTextureIds textureIds_;
};

// The parsed image of a document file. Every reference is an index into the
// matching vector, or noObject.
struct ParsedDocument {
    static constexpr size_t noObject = SIZE_MAX;

    struct Event {
        uint32_t key = 0;
        uint32_t effectKey = 0;
        float start = 0;
        float end = 0;
        std::string name;
        size_t effect = noObject;
    };
    struct Effect {
        uint32_t key = 0;
        std::vector<uint32_t> textureInputs;
        std::vector<uint32_t> effectInputKeys;
        uint32_t shaderKey = 0;
        std::string name;
        bool feedback = false;
        std::vector<size_t> effectInputs;  // one entry per key, noObject kept in place
        size_t shader = noObject;
    };
    struct ShaderProgram {
        uint32_t key = 0;
        std::string vertexPath;
        std::string vertexSource;
        std::string fragmentPath;
        std::string fragmentSource;
    };
    struct Texture {
        std::string name;
        std::vector<unsigned char> image;
    };

    std::vector<Event> events;
    std::vector<Effect> effects;
    std::vector<ShaderProgram> shaders;
    std::vector<Texture> textures;
    std::vector<unsigned char> music;
    // From the sections after the record (document/Sections.h).
    std::vector<StoredTrack> tracks;
    // The texture inputs that take the music, by effect record and position.
    std::vector<MusicInputEntry> musicInputs;
    // Where the production ends, when the file sets it.
    std::optional<float> endBeat;
    // The music's tempo, when the file sets it.
    std::optional<Tempo> tempo;
    // Every section read, with what this version does not read of them, to
    // be written back (document/Sections.h).
    KeptSections kept;
    // Where what was read ends: the record, and the sections when the bytes
    // after it start with their signature; other trailing bytes are ignored.
    size_t documentSize = 0;
};

// The parsing step: no GL, no allocation beyond what the bytes can fill.
// False with a reason when the bytes do not hold a whole document.
bool parseDocument(const void* data, size_t size, ParsedDocument& out, std::string& reason);

// The document file's one encoder (document/DocumentEncoder.cpp): the
// record, then the sections. A parse encodes back, with its own keys, to the
// bytes it read. A Demo is written with the keys DocumentKeys gives and its
// texture inputs as their stored numbers: what Save, the recovery copy and
// the unsaved-changes fingerprint write. The stream form checks nothing (the
// caller checks the stream) and may throw std::bad_alloc.
std::vector<unsigned char> encodeDocument(const ParsedDocument& parsed);
void encodeDocument(const Demo& demo, FILE* file);

// Reads and parses what an open stream holds. On failure prints one line
// naming the file and the reason, stores the reason when asked, and returns
// false; out is then empty.
bool readParsedDocument(FILE* file, const char* fileName, ParsedDocument& out,
                        std::string* reason = nullptr);

// Whether readDocumentFile reports a name that cannot be opened at all. At
// start-up a missing content.dat is the ordinary case and goes unmentioned.
// Silent prints nothing on any failure: the caller reports the reason in
// its own words (the export's one line on standard error).
enum class UnopenedFile { Report, Quiet, Silent };

// Reads and parses the named document file (a platform path), without GL:
// the reading half of render/DocumentBuild.h's readDocumentFile. Only a
// regular file is read, checked before reading and without blocking (see
// openRegularFile), so a FIFO, a device or a directory is refused, and so is
// a file larger than the limit of budget, the memory budget the document
// will be built under (document/MemoryBudget.h), which reading would take
// whole. On failure prints one line "Cannot read NAME: reason", stores the
// reason when asked, and returns false.
bool readParsedDocumentFile(const char* fileName, const MemoryBudget& budget,
                            ParsedDocument& out, std::string* reason = nullptr,
                            UnopenedFile unopened = UnopenedFile::Report);

// Writes the document to the named file through a temporary file renamed
// over it, so a failure leaves any old file untouched. On failure prints one
// line naming the file and the reason, stores the reason when asked, and
// returns false.
bool writeDocument(Demo& demo, const char* fileName, std::string* reason = nullptr);

// The plain Demo of a parse: no GL; texture inputs hold the numbers read.
std::unique_ptr<Demo> buildDocument(const ParsedDocument& parsed);
