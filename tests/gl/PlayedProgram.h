// A document of one effect drawn by one program, played from beat -100 to
// 1000, with its own frame state drawing into a framebuffer object of its
// own size, as an export does: for tests of what drawFrame feeds a program.
#pragma once
#include <memory>
#include <string>
#include "document/Demo.h"
#include "render/FrameState.h"
#include "tests/gl/RenderTest.h"

struct PlayedProgram {
    Demo demo;
    ShaderProgram* program;
    Effect* effect;
    std::unique_ptr<DocumentGl> gl;
    FramebufferObject target;
    FrameState frame;

    PlayedProgram(const std::string& fragmentSource, int32_t width, int32_t height)
        : target(width, height) {
        program = demo.shaders.push_back(
            new ShaderProgram("test.vert", passThroughVertex, "test.frag", fragmentSource));
        effect = demo.effects.push_back(new Effect("e", program, nullptr, nullptr, false));
        demo.events.push_back(new Event("all", effect, -100.0f, 1000.0f));
        gl = std::make_unique<DocumentGl>(demo, testMemory());
        frame.target = RenderTarget::framebufferObject(target.framebuffer, width, height);
    }
};
