// The body of the "Effect Manager" window, drawn between its Begin and End.
#pragma once

void drawEffectManager();
