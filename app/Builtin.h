// The production played when there is no content.dat.
#pragma once
#include <cstdint>

struct Demo;

extern uint32_t introTexture;
extern uint32_t outroTexture;

Demo* buildBuiltinProduction();
