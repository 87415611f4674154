// The places where effects are drawn outside the editor: the effect of the
// event at the current beat, straight into the back buffer (its inputs are
// captured, it is not), and the start-up pass that renders every effect once
// so that inputs and feedback effects have their outputs before the first
// frame.
#include "render/Render.h"
#include "app/State.h"
#include "document/Demo.h"
#include "document/Effect.h"

void renderCurrentEvent() {
    if (!currentDemo) return;
    if (Effect* effect = currentDemo->effectAt(currentBeat)) effect->render();
}

void preparePass(Demo* demo) {
    if (!demo) return;
    for (Effect* effect : demo->effects)
        if (effect) effect->render();
}
