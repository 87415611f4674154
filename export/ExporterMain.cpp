// tarvik-export: the exporter as a program of its own, which `tarvik
// --export` runs in its place (app/ExporterProgram.h), so only an export
// loads the codec libraries.
#include <malloc.h>
#include <cstdio>
#include "export/Exporter.h"

int main(int argc, char** argv) {
    // Progress and diagnostics are read line by line by whoever watches.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Each thread's own malloc arena reserves 64 MB of address space; the
    // driver's rendering threads would take them from under an address
    // space limit that the export checks room against (export/DriverHeadroom.h).
    mallopt(M_ARENA_MAX, 2);
    CommandLine command = parseCommandLine(argc, argv);
    useDocumentEnd(command);
    return runCommandLine(command);
}
