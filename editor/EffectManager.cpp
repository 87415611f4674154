// The "Effect Manager" window's body.
#include "editor/EffectManager.h"

void drawEffectManager() {}
