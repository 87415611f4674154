// Replacing a file so that a failed or interrupted write cannot lose the one
// that was there: the new bytes go to a temporary file in the same directory,
// are flushed and synced, and only then renamed over the target. On any
// failure the temporary file is removed and the target is left byte for byte
// as it was.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

// Writes path through fill, which appends the file's bytes to the stream it
// is given and returns false when it could not. False with a reason when the
// file could not be replaced. A path that is a symbolic link replaces the
// file it points to, not the link.
bool writeFileSafely(const std::string& path, const std::function<bool(FILE*)>& fill,
                     std::string& reason);

// Makes a rename or link in directory durable; a directory that cannot be
// opened is left as it is.
void syncDirectory(const std::string& directory);
