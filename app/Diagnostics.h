// Start-up diagnostics on standard output.
#pragma once

// Prints every entry name of a directory, in listing order; nothing when it
// cannot be opened.
void printDirectory(const char* path);
// Prints "ERROR! label: code" for each pending GL error.
void checkGlErrors(const char* label);
