// A Dear ImGui context with no back-end for window-level tests: the editor's
// windows are drawn over the real GL context of the gl tests, frames are run
// by hand, and input is set on the IO record the way the SDL back-end would.
// Dear ImGui 1.86 has no input queue, so a click is three frames: move, press,
// release; a key is a frame with it down and a frame with it up.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>
#include <functional>
#include <string>

class GuiContext {
public:
    explicit GuiContext(float width = 1280, float height = 720) {
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // layouts come from the test, never from disk
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.KeyMap[ImGuiKey_Tab] = 1;
        io.KeyMap[ImGuiKey_Backspace] = 2;
        io.KeyMap[ImGuiKey_Enter] = 3;
        io.KeyMap[ImGuiKey_Space] = 4;
        io.KeyMap[ImGuiKey_A] = 5;
        io.KeyMap[ImGuiKey_Delete] = 6;
        io.KeyMap[ImGuiKey_LeftArrow] = 7;
        io.KeyMap[ImGuiKey_RightArrow] = 8;
        io.KeyMap[ImGuiKey_Escape] = 9;
        io.KeyMap[ImGuiKey_Insert] = 10;
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::StyleColorsDark();
    }
    ~GuiContext() {
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    // One whole GUI frame around body; afterRender, if set, then sees the
    // frame's draw data, as the player's loop does before drawing it.
    void frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
        if (afterRender) afterRender();
    }
    void frames(int count, const std::function<void()>& body) {
        for (int i = 0; i < count; ++i) frame(body);
    }

    void moveMouse(ImVec2 to, const std::function<void()>& body) {
        ImGui::GetIO().MousePos = to;
        frame(body);
    }
    // Move, press, release: a click the widget under the mouse sees.
    void click(ImVec2 at, const std::function<void()>& body, int button = 0) {
        moveMouse(at, body);
        ImGui::GetIO().MouseDown[button] = true;
        frame(body);
        ImGui::GetIO().MouseDown[button] = false;
        frame(body);
    }
    // Press at from, move by steps to to (one frame per step), release.
    void drag(ImVec2 from, ImVec2 to, int steps, const std::function<void()>& body) {
        moveMouse(from, body);
        ImGui::GetIO().MouseDown[0] = true;
        frame(body);
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            ImGui::GetIO().MousePos =
                ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            frame(body);
        }
        ImGui::GetIO().MouseDown[0] = false;
        frame(body);
    }
    // Holds a mapped key (ImGuiKey_*) for one frame, then releases it.
    void pressKey(ImGuiKey key, const std::function<void()>& body, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[io.KeyMap[key]] = true;
        frame(body);
        io.KeysDown[io.KeyMap[key]] = false;
        io.KeyCtrl = false;
        frame(body);
    }
    // Characters typed into the focused text field, one frame for all.
    void type(const std::string& text, const std::function<void()>& body) {
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        frame(body);
    }

    // The screen rectangle of a window drawn in the last frame, by title.
    static ImRect windowRect(const char* title) {
        ImGuiWindow* window = ImGui::FindWindowByName(title);
        return window ? window->Rect() : ImRect();
    }

    std::function<void()> afterRender;

private:
    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_ = nullptr;
};
