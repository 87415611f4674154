// Decodes the document's MP3 track to the mono samples the music texture is
// computed from. The player and the export both take it from here, so a
// frame at the same moment reads the same samples in both.
#pragma once
#include <cstddef>
#include <string>
#include "render/MusicSpectrum.h"

// The whole track at its own sample rate, left and right averaged. False with
// a one-line reason when the bytes hold no MP3 that decodes; a track cut
// short keeps what decoded before the damage.
bool decodeMonoTrack(const void* bytes, size_t size, MonoTrack& out, std::string& reason);
