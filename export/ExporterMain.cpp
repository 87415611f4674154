// tarvik-export: the exporter as a program of its own, which `tarvik
// --export` runs in its place (app/ExporterProgram.h), so only an export
// loads the codec libraries.
#include <cstdio>
#include "export/Exporter.h"

int main(int argc, char** argv) {
    // Progress and diagnostics are read line by line by whoever watches.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return runCommandLine(parseCommandLine(argc, argv));
}
