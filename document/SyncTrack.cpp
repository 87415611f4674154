// Sync track values, key edits and name rules.
#include "document/SyncTrack.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include "document/EngineInputs.h"

namespace {

// Words a GLSL 1.50 to 4.60 or GLSL ES 3.00 compiler reserves: a uniform
// of that name could never be declared.
constexpr std::string_view glslKeywords[] = {
    "active", "asm", "atomic_uint", "attribute", "bool", "break", "buffer", "bvec2", "bvec3",
    "bvec4", "case", "cast", "centroid", "class", "coherent", "common", "const", "continue",
    "default", "discard", "dmat2", "dmat2x2", "dmat2x3", "dmat2x4", "dmat3", "dmat3x2",
    "dmat3x3", "dmat3x4", "dmat4", "dmat4x2", "dmat4x3", "dmat4x4", "do", "double", "dvec2",
    "dvec3", "dvec4", "else", "enum", "extern", "external", "false", "filter", "fixed", "flat",
    "float", "for", "fvec2", "fvec3", "fvec4", "goto", "half", "highp", "hvec2", "hvec3",
    "hvec4", "if", "iimage1D", "iimage2D", "iimage3D", "iimageCube", "image1D", "image2D",
    "image3D", "imageCube", "in", "inline", "inout", "input", "int", "interface", "invariant",
    "isampler1D", "isampler2D", "isampler3D", "isamplerCube", "isampler2DArray",
    "isampler2DRect", "isamplerBuffer", "isampler2DMS", "isampler2DMSArray", "isamplerCubeArray",
    "ivec2", "ivec3", "ivec4", "layout", "long", "lowp", "mat2", "mat2x2", "mat2x3", "mat2x4",
    "mat3", "mat3x2", "mat3x3", "mat3x4", "mat4", "mat4x2", "mat4x3", "mat4x4", "mediump",
    "namespace", "noinline", "noperspective", "out", "output", "packed", "partition", "patch",
    "precise", "precision", "public", "readonly", "resource", "restrict", "return", "sample",
    "sampler1D", "sampler1DArray", "sampler1DArrayShadow", "sampler1DShadow", "sampler2D",
    "sampler2DArray", "sampler2DArrayShadow", "sampler2DMS", "sampler2DMSArray",
    "sampler2DRect", "sampler2DRectShadow", "sampler2DShadow", "sampler3D", "sampler3DRect",
    "samplerBuffer", "samplerCube", "samplerCubeArray", "samplerCubeArrayShadow",
    "samplerCubeShadow", "shared", "short", "sizeof", "smooth", "static", "struct",
    "subroutine", "superp", "switch", "template", "this", "true", "typedef", "uimage1D",
    "uimage2D", "uimage3D", "uimageCube", "uint", "uniform", "union", "unsigned",
    "usampler1D", "usampler2D", "usampler3D", "usamplerCube", "usampler2DArray",
    "usampler2DRect", "usamplerBuffer", "usampler2DMS", "usampler2DMSArray",
    "usamplerCubeArray", "using", "uvec2", "uvec3", "uvec4", "varying", "vec2", "vec3", "vec4",
    "void", "volatile", "while", "writeonly",
};

// What the engine sets on programs, and what a ShaderToy header declares.
bool isEngineName(std::string_view name) {
    for (const EngineInputEntry& input : engineInputs)
        if (name == input.name) return true;
    for (std::string_view header : shaderToyHeaderNames)
        if (name == header) return true;
    return false;
}

// The underscore counts as a letter, so a track name may start with one. The ranges are plain
// ASCII, whatever the locale.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* interpolationName(Interpolation interpolation) {
    switch (interpolation) {
    case Interpolation::step: return "step";
    case Interpolation::linear: return "linear";
    case Interpolation::smooth: return "smooth";
    case Interpolation::ramp: return "ramp";
    }
    // Reached only by a value outside the enum, which is then named as a step.
    return "step";
}

// In double and as a weighted sum, so every pair of finite keys gives a finite
// value between them: b - a overflows a float when the keys lie near its range.
float interpolate(Interpolation interpolation, float a, float b, double t) {
    // Each case only bends t; the blend below is shared. From 0 to 8 at t = 0.25, step gives 0,
    // linear 2, smooth 1.25 (t becomes 0.15625) and ramp 0.5 (t becomes 0.0625).
    switch (interpolation) {
    case Interpolation::step: return a;
    case Interpolation::linear: break;
    case Interpolation::smooth: t = t * t * (3.0 - 2.0 * t); break;
    case Interpolation::ramp: t = t * t; break;
    }
    const double value = double(a) * (1.0 - t) + double(b) * t;
    // Rounding in the weighted sum could land just outside the two keys, so the result is held
    // between them before it is narrowed to float.
    return float(std::clamp(value, double(std::min(a, b)), double(std::max(a, b))));
}

// Finds the first key after the beat and blends towards it from the key before. Outside the keys
// the first or last value holds. With linear keys of value 0 at beat 4 and 10 at beat 8, beat 5
// gives t = 0.25 and 2.5, and beat 9 gives 10. A beat exactly on a key gives that key's value. The
// span divided by is above zero, because the next key lies after the beat and the previous one
// does not.
float SyncTrack::valueAt(float beat) const {
    if (keys_.empty()) return 0.0f;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), beat,
                                 [](float b, const SyncKey& key) { return b < key.beat; });
    if (next == keys_.begin()) return keys_.front().value;
    if (next == keys_.end()) return keys_.back().value;
    const SyncKey& from = *std::prev(next);
    // Beats differenced in double: keys at +-3e38 are a finite span there.
    const double t = (double(beat) - double(from.beat)) / (double(next->beat) - double(from.beat));
    return interpolate(from.interpolation, from.value, next->value, t);
}

// The index of the last key at or before the beat, whose interpolation governs there. Past the
// last key that is still the last key; before the first, or with no keys, it is noKey.
size_t SyncTrack::segmentAt(float beat) const {
    auto next = std::upper_bound(keys_.begin(), keys_.end(), beat,
                                 [](float b, const SyncKey& key) { return b < key.beat; });
    if (next == keys_.begin()) return noKey;
    return size_t(std::prev(next) - keys_.begin());
}

// Beats match only when exactly equal as floats. The noKey test must come first, since noKey is
// not an index into keys_.
size_t SyncTrack::keyAt(float beat) const {
    size_t at = segmentAt(beat);
    return at != noKey && keys_[at].beat == beat ? at : noKey;
}

// Keeps keys_ strictly rising, which the binary searches rely on: a NaN beat would compare false
// with every key, and a beat already taken is refused. On success, keys after the returned index
// have moved up by one.
size_t SyncTrack::insertKey(const SyncKey& key) {
    if (!std::isfinite(key.beat) || !std::isfinite(key.value) || keyAt(key.beat) != noKey)
        return noKey;
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.beat,
                               [](float b, const SyncKey& k) { return b < k.beat; });
    // Apart: begin() read before the insert would be an iterator it invalidated.
    const auto inserted = keys_.insert(at, key);
    return size_t(inserted - keys_.begin());
}

// The index must be in range. The key is copied out before the erase, so the caller can pass it to
// insertKey to put it back.
SyncKey SyncTrack::removeKey(size_t index) {
    SyncKey key = keys_[index];
    keys_.erase(keys_.begin() + std::ptrdiff_t(index));
    return key;
}

// A key may move only strictly between its neighbours, so its index never changes. Between keys at
// 4 and 8, 4.5 is accepted while 4 and 8 are refused. The first and last keys are free on their
// outer side. A refused beat leaves the key as it was.
bool SyncTrack::setKeyBeat(size_t index, float beat) {
    if (!std::isfinite(beat)) return false;
    if (index > 0 && !(keys_[index - 1].beat < beat)) return false;
    if (index + 1 < keys_.size() && !(beat < keys_[index + 1].beat)) return false;
    keys_[index].beat = beat;
    return true;
}

bool SyncTrack::setKeyValue(size_t index, float value) {
    // interpolate promises a finite result only for finite keys.
    if (!std::isfinite(value)) return false;
    keys_[index].value = value;
    return true;
}

// Shapes the stretch from this key to the next one, so on the last key it shows no effect until
// another key follows.
void SyncTrack::setKeyInterpolation(size_t index, Interpolation interpolation) {
    keys_[index].interpolation = interpolation;
}

// Returns a fixed text for the first rule broken, or null when the name may be used. The empty
// check has to precede the look at name[0]. Uniqueness among tracks is left to
// SyncTracks::nameProblem.
const char* trackNameProblem(std::string_view name) {
    if (name.empty()) return "a track needs a name";
    if (name.size() > SyncTrack::maxNameLength) return "a track name has at most 63 bytes";
    if (isDigit(name[0])) return "a track name cannot start with a digit";
    for (char c : name)
        if (!isLetter(c) && !isDigit(c))
            return "a track name holds only letters, digits and _";
    // Refuses "gl_x" and "a__b" but lets "_a" through. For a name shorter than three bytes, substr
    // yields the whole name.
    if (name.substr(0, 3) == "gl_" || name.find("__") != std::string_view::npos)
        return "GLSL reserves names that start with gl_ or hold __";
    for (std::string_view keyword : glslKeywords)
        if (name == keyword) return "that name is a GLSL keyword";
    if (isEngineName(name)) return "the engine already sets a uniform of that name";
    return nullptr;
}

// Holds a whole list to the rules that insertKey and setKeyBeat keep one edit at a time; an empty
// list passes.
const char* trackKeysProblem(const std::vector<SyncKey>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const SyncKey& key = keys[i];
        if (!std::isfinite(key.beat) || !std::isfinite(key.value))
            return "a key's beat or value is not a finite number";
        // An unknown value would otherwise blend as linear in interpolate yet be called "step" by
        // interpolationName.
        if (uint8_t(key.interpolation) >= interpolationCount) return "unknown interpolation";
        if (i > 0 && !(keys[i - 1].beat < key.beat)) return "keys are not in strictly rising beats";
    }
    return nullptr;
}

SyncTrack* SyncTracks::find(std::string_view name) const {
    for (SyncTrack* track : list_)
        if (track->name() == name) return track;
    return nullptr;
}

// A track that is not in the list gives the list's size, which insert takes as the end but release
// must not be given.
size_t SyncTracks::indexOf(const SyncTrack* track) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == track) return i;
    return list_.size();
}

// The track being renamed may keep its own name. With renamed null, any holder of the name is a
// conflict.
const char* SyncTracks::nameProblem(std::string_view name, const SyncTrack* renamed) const {
    if (const char* problem = trackNameProblem(name)) return problem;
    const SyncTrack* holder = find(name);
    if (holder && holder != renamed) return "another track has that name";
    return nullptr;
}

// A position past the end appends. The name is not checked here, so nameProblem has to be asked
// first.
SyncTrack* SyncTracks::insert(size_t at, std::unique_ptr<SyncTrack> track) {
    SyncTrack* inserted = track.release();
    list_.insert(list_.begin() + std::ptrdiff_t(std::min(at, list_.size())), inserted);
    namesChanged();
    return inserted;
}

// The position must be below the list's size. Ownership passes to the caller, who can hand the
// track back to insert.
std::unique_ptr<SyncTrack> SyncTracks::release(size_t at) {
    std::unique_ptr<SyncTrack> track = list_.release(list_.begin() + std::ptrdiff_t(at));
    namesChanged();
    return track;
}

// Takes the name unchecked, as insert does. Setting name_ anywhere else would leave namesVersion_
// behind.
void SyncTracks::rename(SyncTrack& track, std::string name) {
    track.name_ = std::move(name);
    namesChanged();
}

// Counts insertions, releases and renames, so a number remembered earlier tells whether the set of
// names may have changed. Key edits do not touch it.
void SyncTracks::namesChanged() { ++namesVersion_; }
