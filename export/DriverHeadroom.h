// Room for the graphics driver before each step that has it allocate. Mesa
// does not check its allocations: when the address space runs out (a
// `ulimit -v`) while it makes a context, compiles a program or makes a
// texture, it crashes instead of failing the call. So before each such step
// the export asks for more address space than the step was measured to take
// and gives it straight back; when that is refused, so is the export, in one
// line naming what could not be allocated.
#pragma once
#include <cstddef>
#include <string>

// Measured on llvmpipe (Debian 12) with two malloc arenas: making the
// context maps the driver and LLVM and a second arena, about 280 MB;
// compiling the built-in production's programs takes up to 50 MB more,
// warming them 15 MB, and its frames at 1080p with the encoder about 45 MB
// beyond the frame pool and the effects' outputs.
constexpr size_t contextHeadroom = size_t(320) << 20;
constexpr size_t stepHeadroom = size_t(64) << 20;

// Empty when bytes of address space could be reserved (and were released);
// otherwise "cannot allocate N MB for WHAT: REASON".
std::string headroomRefusal(size_t bytes, const std::string& what);
