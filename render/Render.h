// Rendering effects: the renderer's whole public interface.
//
// Everything a draw depends on comes in a FrameInputs value (beat, sound
// level, target size, an early-stop check), never from the application's
// globals, so the full-window path, the editor's viewport, the tests and an
// off-screen export drive it the same way.
//
// One call of renderEffect, renderCurrentEvent or preparePass is one frame.
// Within a frame every effect is drawn at most once: the first visit draws it
// (inputs first) and captures it when something reads it; later visits bind
// the output already captured. So an effect reached along several paths or
// listed twice costs one draw and one capture, and a feedback effect advances
// one step per frame however it is reached. The input graph is walked with an
// explicit stack, so a chain of any length fits; an effect already on the
// path being drawn (a cycle, which a file may hold) is not descended into and
// its last capture is bound instead.
//
// A feedback effect is captured wherever it is drawn, also as the effect an
// event plays, so it advances once per frame on every path.
//
// The GL objects every call draws with belong to the document's DocumentGl
// (render/DocumentGl.h), which makes them when first needed. The editor's
// viewport draws and captures the effect at the current beat:
//     renderEffect(gl, *effect, inputs, true);
// then shows gl.effect(*effect).outputTexture. The running program's inputs
// come from currentFrameInputs() in app/RenderInputs.h.
#pragma once
#include <cstddef>
#include <cstdint>

class DocumentGl;
struct Effect;

struct FrameInputs {
    float beat = 0.0f;
    // The value of the "sound" uniform.
    int sound = 0;
    // The target size: the "resolution" uniform, and the size of every
    // read-back and effect output.
    int32_t width = 0;
    int32_t height = 0;
    // Asked before each effect is drawn; when it answers true the frame ends
    // there, so a long start-up or frame stops at the next effect. May be null.
    bool (*stopRequested)() = nullptr;

    // Read only by programs that declare ShaderToy's inputs
    // (render/ShaderToyUniforms.h). The music's position in seconds; the
    // duration of the frame being drawn; frames drawn since the playing event
    // started (0 at its first frame); the mouse in ShaderToy's convention,
    // all zero while no button is held; the local date as year, month from 0,
    // day and seconds since midnight; the mixer's sample rate.
    float musicSeconds = 0.0f;
    float frameSeconds = 1.0f / 60.0f;
    int frame = 0;
    float mouse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float date[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float sampleRate = 48000.0f;
};

// What one frame did: effects drawn (at most once each), captures made, and
// whether stopRequested cut it short.
struct FrameCounts {
    size_t rendered = 0;
    size_t captured = 0;
    bool stopped = false;
};

// Draws the effect into the back buffer after its inputs, each input captured
// into its output texture. The effect itself is captured when captureTop is
// set or it takes feedback.
FrameCounts renderEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs,
                         bool captureTop = false);

// Copies the back buffer (inputs' size, GL row order) into the effect's
// output, made on first use. False when the output cannot be made: past the
// document memory budget or not allocatable (reported once per run).
bool captureEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs);

// The effect of the event at inputs.beat in gl's document, drawn straight
// into the back buffer; nothing when no event covers the beat or gl has no
// document.
FrameCounts renderCurrentEvent(DocumentGl& gl, const FrameInputs& inputs);

// The start-up pass, one frame: every effect of the document in array order,
// each drawn once; an effect that another reads is captured as it is drawn,
// so afterwards every input and every feedback effect has its output.
FrameCounts preparePass(DocumentGl& gl, const FrameInputs& inputs);
