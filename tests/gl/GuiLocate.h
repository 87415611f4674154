// Drives one editor window body in a GuiContext and finds its widgets: a
// widget is named by the window it is drawn in (the window, one of its child
// windows or a popup) and its ID (label, and the scope and row position
// pushed before it). Its screen rectangle is learnt by giving it navigation
// focus for one frame, which makes Dear ImGui record where it was drawn.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>
#include <cstring>
#include <functional>
#include <string>
#include "tests/gl/GuiTest.h"

// A window drawn in the last frame, by its full name; child windows are
// found by their parent's title and their own id ("Effect Manager",
// "Inspector"), popups by their name ("##Combo_00", "Load image file").
inline ImGuiWindow* guiWindow(const std::string& title, const std::string& child = "") {
    if (child.empty()) return ImGui::FindWindowByName(title.c_str());
    const std::string prefix = title + "/" + child + "_";
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::strncmp(window->Name, prefix.c_str(), prefix.size()) == 0) return window;
    return nullptr;
}

// Where a widget sits in its window's ID stack: optionally inside
// PushID(scope), then optionally inside PushID(row).
struct IdPath {
    int row = -1;
    const char* scope = nullptr;
};

inline ImGuiID widgetId(ImGuiWindow* window, const char* label, IdPath path = {}) {
    ImGuiID seed = window->ID;
    if (path.scope) seed = ImHashStr(path.scope, 0, seed);
    if (path.row >= 0) seed = ImHashData(&path.row, sizeof path.row, seed);
    return ImHashStr(label, 0, seed);
}

// One window, placed at the top left at a fixed size, its body drawn by draw.
class GuiWindow {
public:
    GuiWindow(const char* title, std::function<void()> draw, ImVec2 size = ImVec2(900, 660))
        : title_(title), body_([this, title, draw, size] {
              ImGui::SetNextWindowPos(ImVec2(0, 0));
              ImGui::SetNextWindowSize(size);
              ImGui::Begin(title);
              if (capturing_) ImGui::LogToClipboard();
              draw();
              ImGui::LogFinish();
              ImGui::End();
          }) {
        // Logged text reaches the "clipboard" whenever logging ends.
        ImGuiIO& io = ImGui::GetIO();
        io.ClipboardUserData = this;
        io.SetClipboardTextFn = [](void* self, const char* text) {
            static_cast<GuiWindow*>(self)->captured_ += text;
        };
        gui.frames(2, body_);
    }
    GuiWindow(const GuiWindow&) = delete;
    GuiWindow& operator=(const GuiWindow&) = delete;

    void frames(int count) { gui.frames(count, body_); }

    // A child window of this window by its id, or a popup by its name.
    ImGuiWindow* child(const char* name) const { return guiWindow(title_, name); }
    static ImGuiWindow* popup(const char* name) { return guiWindow(name); }

    // Where the widget is drawn in one more frame, clipped to what the window
    // shows; empty when it is not drawn.
    ImRect rect(ImGuiWindow* window, const char* label, IdPath path = {}) {
        if (!window) return ImRect();
        return rect(window, widgetId(window, label, path));
    }
    // The same for a widget whose ID the test works out itself.
    ImRect rect(ImGuiWindow* window, ImGuiID id) {
        // A popup that just opened moves navigation to its default item once
        // it shows (an auto-resizing one stays hidden for its first frame);
        // let that happen first.
        frames(2);
        ImGui::SetFocusID(id, window);
        window->NavRectRel[0] = ImRect();
        frames(1);
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.NavId != id || !g.NavIdIsAlive) return ImRect();
        // Only the part inside the window's visible area can be clicked.
        ImRect where = ImGui::WindowRectRelToAbs(window, window->NavRectRel[0]);
        where.ClipWithFull(window->InnerClipRect);
        return where;
    }
    bool drawn(ImGuiWindow* window, const char* label, IdPath path = {}) {
        return rect(window, label, path).GetWidth() > 0;
    }
    // Clicks the visible part's centre; false (and no click) when the widget
    // is not drawn.
    bool click(ImGuiWindow* window, const char* label, IdPath path = {}) {
        const ImRect where = rect(window, label, path);
        if (where.GetWidth() <= 0) return false;
        gui.click(where.GetCenter(), body_);
        // What the click opens (a popup, a window) is drawn from the next frame.
        frames(1);
        return true;
    }
    // The text the window draws in one more frame, a line per row of text.
    // Dear ImGui stops logging at the end of any window that is not a child,
    // so the text of an open popup is the last that is captured.
    std::string text() {
        captured_.clear();
        capturing_ = true;
        frames(1);
        capturing_ = false;
        return captured_;
    }

    void clickAt(ImVec2 where) { gui.click(where, body_); }
    void dragAt(ImVec2 from, ImVec2 to, int steps = 5) { gui.drag(from, to, steps, body_); }
    void pressKey(ImGuiKey key, bool ctrl = false) { gui.pressKey(key, body_, ctrl); }
    // Ctrl+click, which turns a drag field into a text field, then replaces
    // its text and presses Enter.
    bool typeIntoNumber(ImGuiWindow* window, const char* label, const std::string& text) {
        const ImRect where = rect(window, label);
        if (where.GetWidth() <= 0) return false;
        ImGui::GetIO().KeyCtrl = true;
        gui.click(where.GetCenter(), body_);
        ImGui::GetIO().KeyCtrl = false;
        gui.pressKey(ImGuiKey_A, body_, true);
        gui.type(text, body_);
        gui.pressKey(ImGuiKey_Enter, body_);
        return true;
    }
    // Replaces a text field's content: click, Ctrl+A, type.
    bool typeInto(ImGuiWindow* window, const char* label, const std::string& text,
                  IdPath path = {}) {
        if (!click(window, label, path)) return false;
        gui.pressKey(ImGuiKey_A, body_, true);
        gui.type(text, body_);
        return true;
    }

    GuiContext gui;

private:
    std::string title_;
    bool capturing_ = false;
    std::string captured_;
    std::function<void()> body_;
};
