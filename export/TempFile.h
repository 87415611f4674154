// Output files are written under a temporary name beside the final one and
// renamed over it only when complete, so a failed or interrupted export
// never leaves a half-written file under the name the user asked for.
#pragma once
#include <string>

// Creates an empty, new file named after finalPath in the same directory
// (finalPath + ".part" + six random characters), with the permissions a new
// file gets. False with a one-line reason when the directory cannot take it.
bool createTempBeside(const std::string& finalPath, std::string& tempPath, std::string& error);

// Renames the temporary file to finalPath, first flushing it to disk when
// sync is set; on failure the temporary file is removed and finalPath is
// untouched.
bool commitTemp(const std::string& tempPath, const std::string& finalPath, bool sync,
                std::string& error);

// "Cannot write NAME: REASON" for the current errno.
std::string writeError(const std::string& name);
