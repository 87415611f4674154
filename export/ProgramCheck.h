// Before an export draws its first frame: every program it will draw must
// build. A program that does not would draw the placeholder (the clear
// colour) in every frame it plays, and the export would look complete to a
// farm or a script; the player keeps its last good picture instead, but an
// export has none.
#pragma once
#include <string>
#include <vector>

class DocumentGl;
struct ShaderProgram;

// Why a program does not build: which source (or "A and B" when each
// compiled and the link failed) and the compiler's or linker's whole log.
struct ProgramFailure {
    // "PATH does not compile", "PATH has no source (…)", "A and B do not link"
    std::string what;
    std::string log;
    // The first line of the log, which names the first error.
    std::string firstLine() const { return log.substr(0, log.find('\n')); }
};

// False when every one of programs linked; otherwise true with the first
// that did not in failure. Programs not built yet are built now.
bool findProgramFailure(DocumentGl& gl, const std::vector<const ShaderProgram*>& programs,
                        ProgramFailure& failure);
