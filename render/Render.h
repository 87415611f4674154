// Rendering effects: the renderer's whole public interface.
//
// Everything a draw depends on comes in a FrameInputs value (beat, sound
// level, frame size, an early-stop check), never from the application's
// globals, and where the picture goes comes as a RenderTarget, so the
// full-window player, the editor's viewport, the tests and an off-screen
// export drive the same function. The renderer binds the target and sets the
// viewport itself; it never asks GL what was bound before.
//
// One call of renderEffect, renderCurrentEvent or preparePass is one frame.
// Within a frame every effect is drawn at most once: the first visit draws it
// (inputs first), into its own output (render/EffectTarget.h) when something
// reads it; later visits bind the output already drawn. So an effect reached
// along several paths or listed twice costs one draw, and a feedback effect
// advances one step per frame however it is reached. The input graph is
// walked with an explicit stack, so a chain of any length fits; an effect
// already on the path being drawn (a cycle, which a file may hold) is not
// descended into and its last output is bound instead.
//
// A feedback effect draws into its output wherever it is drawn; played by an
// event, that output is then copied onto the target, so it advances once per
// frame on every path. Every target, an output or the frame's own, is
// cleared to the current clear colour before its effect draws.
//
// The GL objects every call draws with belong to the document's DocumentGl
// (render/DocumentGl.h), which makes them when first needed. The player, the
// editor's viewport and the export draw their frames through drawFrame
// (render/FrameState.h), which clears the target, counts the frame and calls
// renderCurrentEvent; the viewport's target is the effect's output, which it
// then shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include "rules/FrameCounts.h"

class DocumentGl;
struct Effect;

class MusicTexture;

// Whether the frame being drawn should end early: asked before each effect
// is drawn, so a long start-up or frame stops at the next effect. Whoever
// runs the frames (the player, the export) implements it over state it
// owns, and the FrameInputs it hands the renderer point at it.
class StopCheck {
public:
    virtual bool stopRequested() = 0;

protected:
    ~StopCheck() = default;
};

struct FrameInputs {
    float beat = 0.0f;
    // The value of the "sound" uniform.
    int sound = 0;
    // The frame size: the "resolution" uniform, the viewport of the target
    // and the size of every effect output.
    int32_t width = 0;
    int32_t height = 0;
    // Asked before each effect is drawn; when it answers true the frame ends
    // there. None: the frame always runs whole.
    StopCheck* stop = nullptr;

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

    // The music texture (render/MusicTexture.h), updated by the first draw of
    // the frame that reads it, from the music's time and, live, how long the
    // music has been paused (0 while it plays, and always in an export).
    // None: programs that read the music see no texture.
    MusicTexture* music = nullptr;
    float pausedSeconds = 0.0f;
};

// Where the played effect's picture goes, and its size. The renderer binds
// it and sets the viewport to the frame size, and leaves it bound
// afterwards. A frame drawn by drawFrame (render/FrameState.h) takes its
// size from here.
struct RenderTarget {
    // 0: the window's back buffer; otherwise a framebuffer object whose
    // colour attachment 0 is drawn (an export's).
    uint32_t framebuffer = 0;
    // The played effect draws into its own output instead (the editor's
    // viewport shows that texture); the window's framebuffer is left bound.
    bool intoEffectOutput = false;
    int32_t width = 0;
    int32_t height = 0;

    static RenderTarget window(int32_t width = 0, int32_t height = 0) {
        return RenderTarget{0, false, width, height};
    }
    static RenderTarget framebufferObject(uint32_t name, int32_t width = 0, int32_t height = 0) {
        return RenderTarget{name, false, width, height};
    }
    static RenderTarget effectOutput(int32_t width = 0, int32_t height = 0) {
        return RenderTarget{0, true, width, height};
    }
};

// Draws the effect onto the target after its inputs, each input drawn into
// its output.
FrameCounts renderEffect(DocumentGl& gl, Effect& effect, const FrameInputs& inputs,
                         const RenderTarget& target);

// The effect of the event at inputs.beat in gl's document, drawn onto the
// target; nothing drawn when no event covers the beat or gl has no document
// (the target is still bound).
FrameCounts renderCurrentEvent(DocumentGl& gl, const FrameInputs& inputs,
                               const RenderTarget& target);

// The start-up pass, one frame: every effect of the document in array order,
// each drawn once; an effect that another reads is drawn into its output, the
// others onto the target, so afterwards every input and every feedback
// effect has its output.
FrameCounts preparePass(DocumentGl& gl, const FrameInputs& inputs, const RenderTarget& target);
