// What the editor costs per frame at 1280 x 720 under Xvfb (llvmpipe):
//
// - a whole frame of the loop over the built-in production (GUI frame, clear,
//   the event's effect, the GUI drawn, swap) with the editor's main window and
//   timeline shown, against the same frame without the editor, at the middle
//   of each event;
// - the editor's GUI frame (no production) against a bare window of the same
//   size and an empty menu bar: the editor's own work beyond what Dear ImGui
//   and the renderer need to put any window of that size on the screen;
// - the editor's frame with a document of 10,000 events against one of 10
//   (rows outside the scroll range should cost a counter increment), without
//   the production, so the GUI's own work is all that is measured; each
//   document stays in a session of its own, as a document stays in place
//   between the program's frames;
// - the "Sync Tracks" window over a document of 100 tracks of 1,000 keys
//   (a key every half beat over the timeline's scale), shown beside the
//   main window, against the main window and its timeline alone over the
//   same document: whole GPU frames, and the two windows' GUI work alone on
//   the CPU;
// - the undo history's cost: whole editor frames over the built-in production
//   in which an event is dragged (its range changes every frame), each frame
//   recorded as an undo step of its own (the worst case: a drag folds its
//   frames into one step) and followed by the unsaved-changes check as the
//   loop runs it, against the same frames with the same edit unrecorded;
//   and one step alone on the CPU with the history at its cap;
// - the music's waveform under the timeline: the panel's GUI work on the CPU
//   with the waveform of a 12.6-minute track against the same panel with no
//   music, at the whole timeline and at 200 pixels per beat, the view still
//   or scrolled every frame; and the time the summary of that track takes to
//   build on its thread, with the worst panel frame meanwhile.
//
// Each pair runs alternately within one loop, each side in a Dear ImGui
// context of its own (so neither side's windows appear and vanish every other
// frame), and every frame ends with glFinish so the driver's work is inside
// the measured wall-clock time.
//
// Run: xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/bench_editor
#include <GL/glew.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include "bench/BenchCommon.h"
#include "app/Builtin.h"
#include "app/PlayerFrame.h"
#include "app/Playback.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/SyncTracksWindow.h"
#include "editor/TimelinePanel.h"
#include "editor/UndoSteps.h"
#include "editor/ViewportPicture.h"
#include "editor/MusicWaveform.h"
#include "render/FrameState.h"

namespace {

// The playback and the editor of the benchmark, as the player owns one of
// each; the session is benchSession().
Playback& benchPlayback() {
    static Playback playback;
    return playback;
}
Editor& benchEditor() {
    static Editor editor(benchSession());
    return editor;
}

// The frame state of the benchmark's frames, as the player keeps one.
PlayerFrame& benchFrame() {
    static std::atomic<bool> quit{false};
    static PlayerFrame frame{quit, benchSession().memory()};
    return frame;
}

FrameState& nextBenchFrame(const Editor& shown) {
    return buildPlayerFrame(benchFrame(), benchPlayback(), shown, benchScreen.width,
                            benchScreen.height, false);
}

// A GUI context with the program's two back-ends, made current by use().
class Gui {
public:
    Gui() {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplSDL2_InitForOpenGL(benchDisplay().window, benchDisplay().glContext);
        ImGui_ImplOpenGL3_Init("#version 150");
        ImGui::StyleColorsDark();
        if (previous) ImGui::SetCurrentContext(previous);
    }
    void use() const { ImGui::SetCurrentContext(context_); }

private:
    ImGuiContext* context_;
};

// One pass of the frame loop, without its clock, its quit rules and its
// 2 ms sleep.
void loopFrame(const Gui& gui, bool editor, bool production, Session& session = benchSession(),
               Editor& shown = benchEditor()) {
    gui.use();
    SDL_Event event;
    while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (editor) {
        drawEditor(session, benchPlayback(), shown);
    } else {
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
        // Without the editor no Viewport shows the frame: it goes to the window.
        shown.viewport.placed = false;
    }
    FrameState& frame = nextBenchFrame(shown);
    ImGui::Render();
    if (production) {
        drawPlayerFrame(*session.gl(), frame);
        showViewportPicture(*ImGui::GetDrawData(), *session.gl(), frame);
    } else {
        clearTarget(RenderTarget::window(frame.target.width, frame.target.height),
                    frame.clearColour);
    }
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(benchDisplay().window);
    glFinish();
}

// The benchmarks' documents live in slots; the session borrows one at a time
// and gives it back to its slot when another is used.
LoadedDocument* lent = nullptr;

Demo* use(LoadedDocument& slot) {
    if (lent == &slot) return benchSession().demo();
    LoadedDocument previous = benchSession().exchange(std::move(slot));
    if (lent) *lent = std::move(previous);
    lent = &slot;
    return benchSession().demo();
}

LoadedDocument& builtin() {
    static LoadedDocument built = [] {
        if (chdir(TARVIK_SOURCE_DIR) != 0) std::perror("chdir");
        LoadedDocument loaded = builtinDocument();
        preparePass(*loaded.gl, nextBenchFrame(benchEditor()).inputs, RenderTarget::window());
        return loaded;
    }();
    return built;
}

void BM_EditorOverBuiltinEvent(benchmark::State& state) {
    static const Gui withEditor, withoutEditor;
    const Event* event = use(builtin())->events[size_t(state.range(0))];
    state.SetLabel(event->name);
    benchPlayback().currentBeat = (event->start + event->end) / 2;
    for (int i = 0; i < 10; ++i) {  // windows settle and outputs exist
        loopFrame(withEditor, true, true);
        loopFrame(withoutEditor, false, true);
    }
    compare(
        state, [&] { loopFrame(withEditor, true, true); },
        [&] { loopFrame(withoutEditor, false, true); }, "editor_ms", "plain_ms");
}
BENCHMARK(BM_EditorOverBuiltinEvent)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

// The frame drawn into the Viewport's picture against the same frame drawn
// into the window, the editor shown over both: the Viewport's texture takes
// the place of the window, so the ratio stays near 1.
void BM_ViewportVsWindowOverBuiltinEvent(benchmark::State& state) {
    static const Gui withViewport, withoutViewport;
    static Editor viewportEditor(benchSession()), windowEditor(benchSession());
    viewportEditor.visible = viewportEditor.showViewport = windowEditor.visible = true;
    const Event* event = use(builtin())->events[size_t(state.range(0))];
    state.SetLabel(event->name);
    benchPlayback().currentBeat = (event->start + event->end) / 2;
    const auto viewport = [] { loopFrame(withViewport, true, true, benchSession(), viewportEditor); };
    const auto window = [] { loopFrame(withoutViewport, true, true, benchSession(), windowEditor); };
    for (int i = 0; i < 10; ++i) {  // windows settle and outputs exist
        viewport();
        window();
    }
    compare(state, viewport, window, "viewport_ms", "window_ms");
}
BENCHMARK(BM_ViewportVsWindowOverBuiltinEvent)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

// A document of count events named alike to the built-in production's.
LoadedDocument eventsDocument(int count, MemoryBudget& memory) {
    LoadedDocument document;
    document.demo = std::make_unique<Demo>();
    for (int i = 0; i < count; ++i) {
        const float start = float(i % 500);
        document.demo->events.push_back(
            new Event("event " + std::to_string(i), nullptr, start, start + 16.0f));
    }
    document.gl = std::make_unique<DocumentGl>(*document.demo, memory);
    return document;
}

// A session of its own for each side, holding its document throughout: the
// frames must not pay for putting a document in place, which reads all of it
// once (to know later whether it changed), as the program does only on Load.
struct EventsSession : Session {
    explicit EventsSession(int count) { replace(eventsDocument(count, memory())); }
    Editor editor{*this};
};

void BM_TimelineManyEventsVsFew(benchmark::State& state) {
    static const Gui many, few;
    static EventsSession manyEvents(10000), fewEvents(10);
    benchPlayback().currentBeat = 100.0f;
    auto frame = [](const Gui& gui, EventsSession& session) {
        loopFrame(gui, true, false, session, session.editor);
    };
    for (int i = 0; i < 10; ++i) {
        frame(many, manyEvents);
        frame(few, fewEvents);
    }
    compare(
        state, [&] { frame(many, manyEvents); }, [&] { frame(few, fewEvents); },
        "10000_events_ms", "10_events_ms");
}
BENCHMARK(BM_TimelineManyEventsVsFew)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// The editor's own work apart from what Dear ImGui needs to draw any window:
// the editor's GUI frame (no production) against a bare window of the same
// size and position plus an empty main menu bar.
void bareWindows(ImVec2 pos, ImVec2 size) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("Quillenmark :: 0.001alpha1");
    ImGui::End();
    if (ImGui::BeginMainMenuBar()) ImGui::EndMainMenuBar();
}

void guiFrame(const Gui& gui, void (*draw)(ImVec2, ImVec2), ImVec2 pos, ImVec2 size) {
    gui.use();
    SDL_Event event;
    while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    draw(pos, size);
    ImGui::Render();
    glViewport(0, 0, benchScreen.width, benchScreen.height);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(benchDisplay().window);
    glFinish();
}

void BM_EditorVsBareWindows(benchmark::State& state) {
    static const Gui editor, bare;
    use(builtin());
    benchPlayback().currentBeat = 100.0f;
    auto drawTheEditor = [](ImVec2, ImVec2) {
        drawEditor(benchSession(), benchPlayback(), benchEditor());
    };
    for (int i = 0; i < 10; ++i) guiFrame(editor, drawTheEditor, ImVec2(), ImVec2());
    editor.use();
    const ImGuiWindow* main = ImGui::FindWindowByName("Quillenmark :: 0.001alpha1");
    const ImVec2 pos = main->Pos, size = main->Size;
    state.SetLabel(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    compare(
        state, [&] { guiFrame(editor, drawTheEditor, pos, size); },
        [&] { guiFrame(bare, bareWindows, pos, size); }, "editor_ms", "bare_ms");
}
BENCHMARK(BM_EditorVsBareWindows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

// A GUI context with no back-end, for the GUI's own work on the CPU.
struct Headless {
    ImGuiContext* context = ImGui::CreateContext();
    Headless() {
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
};

// The same comparison for the panel alone on the CPU: a context with no
// back-end, NewFrame, the panel in a window, Render.
// The panel alone in a window of its own.
void panelFrame(const Headless& gui, EventsSession& session) {
    ImGui::SetCurrentContext(gui.context);
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(900, 300));
    ImGui::Begin("Timeline bench");
    drawTimelinePanel(session, session.editor, benchPlayback().currentBeat);
    ImGui::End();
    ImGui::Render();
}

void BM_TimelinePanelCpuManyVsFew(benchmark::State& state) {
    static Headless many, few;
    static EventsSession manyEvents(10000), fewEvents(10);
    const auto frame = panelFrame;
    for (int i = 0; i < 10; ++i) {
        frame(many, manyEvents);
        frame(few, fewEvents);
    }
    compare(
        state, [&] { frame(many, manyEvents); }, [&] { frame(few, fewEvents); },
        "10000_events_ms", "10_events_ms");
}
BENCHMARK(BM_TimelinePanelCpuManyVsFew)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

// The committed track three times over (12.6 minutes; once in the short mode).
const std::vector<unsigned char>& longTrack() {
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream file(std::string(TARVIK_SOURCE_DIR) + "/assets/track.mp3", std::ios::binary);
        const std::vector<unsigned char> once((std::istreambuf_iterator<char>(file)), {});
        std::vector<unsigned char> joined;
        for (int n = 0; n < (benchShort() ? 1 : 3); ++n) joined.insert(joined.end(), once.begin(), once.end());
        return joined;
    }();
    return bytes;
}

// range(0): 0 the whole timeline, 1 at 200 pixels per beat; range(1): 1 the
// view scrolls a pixel every frame, so every column is found again.
void BM_TimelineWaveformCpu(benchmark::State& state) {
    static Headless withMusic, without;
    static EventsSession music(7), silent(7);
    static const bool built = [] {
        music.editor.waveform.follow(nullptr, longTrack().data(), longTrack().size(), BeatRate{});
        music.editor.waveform.waitForSummary();
        return music.editor.waveform.summary() != nullptr;
    }();
    if (!built) {
        state.SkipWithError("the track did not summarise");
        return;
    }
    const bool deep = state.range(0) == 1, scrolling = state.range(1) == 1;
    for (EventsSession* session : {&music, &silent}) {
        BeatView& view = session->editor.timelineView.view;
        view = BeatView{};
        view.followsPlay = false;
        if (deep) {
            view.pixelsPerBeat = 200.0f;
            view.firstBeat = 100.0f;
        }
    }
    state.SetLabel(std::string(deep ? "200 px/beat" : "whole timeline") +
                   (scrolling ? ", scrolling" : ", still"));
    benchPlayback().currentBeat = 101.0f;
    const auto frame = [&](const Headless& gui, EventsSession& session) {
        if (scrolling) {
            BeatView& view = session.editor.timelineView.view;
            view.firstBeat = view.firstBeat > 300.0f ? 100.0f : view.firstBeat + 1.0f / 200.0f;
        }
        panelFrame(gui, session);
    };
    for (int i = 0; i < 10; ++i) {
        frame(withMusic, music);
        frame(without, silent);
    }
    compare(
        state, [&] { frame(withMusic, music); }, [&] { frame(without, silent); },
        "waveform_ms", "no_music_ms");
}
BENCHMARK(BM_TimelineWaveformCpu)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

// The summary of the long track built on its thread while the panel is drawn
// on this one: the build's time, and the worst panel frame meanwhile against
// the worst of as many frames with no build.
void BM_WaveformSummaryBuild(benchmark::State& state) {
    static Headless gui;
    static EventsSession session(7);
    using Clock = std::chrono::steady_clock;
    const auto worstFrames = [&](const std::function<bool()>& more) {
        double worst = 0.0;
        int frames = 0;
        while (more()) {
            const auto start = Clock::now();
            panelFrame(gui, session);
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
            ++frames;
        }
        return std::make_pair(worst, frames);
    };
    for (auto _ : state) {
        MusicWaveform& waveform = session.editor.waveform;
        waveform.follow(nullptr, nullptr, 0, BeatRate{});
        const auto start = Clock::now();
        waveform.follow(nullptr, longTrack().data(), longTrack().size(), BeatRate{});
        const auto [worstDuring, frames] = worstFrames([&] { return !waveform.summary(); });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        int left = frames;
        const auto [worstAfter, _frames] = worstFrames([&] { return left-- > 0; });
        state.SetIterationTime(seconds);
        state.counters["build_s"] = seconds;
        state.counters["worst_frame_during_ms"] = worstDuring * 1e3;
        state.counters["worst_frame_after_ms"] = worstAfter * 1e3;
        state.counters["frames_during"] = frames;
        state.counters["summary_MB"] = double(waveform.summary()->bytes()) / (1 << 20);
    }
}
BENCHMARK(BM_WaveformSummaryBuild)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// 100 tracks of keyCount keys, a key every half beat on a slow wave (a
// curve as a production would have it; values jumping at every key draw a
// line the row's height per pixel column, which llvmpipe takes longer to
// fill) with every interpolation, and the 7 events of a production, in a session of its own
// with two editors: one shows the "Sync Tracks" window, the other does not.
struct TracksSession : Session {
    explicit TracksSession(size_t keyCount) {
        LoadedDocument document = eventsDocument(7, memory());
        for (int t = 0; t < 100; ++t) {
            auto track = std::make_unique<SyncTrack>("track" + std::to_string(t));
            std::vector<SyncKey> keys(keyCount);
            for (size_t k = 0; k < keys.size(); ++k)
                keys[k] = SyncKey{float(k) * 0.5f, std::sin(float(k) * 0.05f + float(t)),
                                  Interpolation(k % interpolationCount)};
            track->setKeys(std::move(keys));
            document.demo->tracks.insert(size_t(t), std::move(track));
        }
        replace(std::move(document));
        withTracks.visible = withoutTracks.visible = true;
        withTracks.showSyncTracks = true;
    }
    Editor withTracks{*this};
    Editor withoutTracks{*this};
};

// The Sync Tracks window placed below the main window, 1280 wide.
void placeSyncTracks(const Gui& gui) {
    gui.use();
    ImGui::SetWindowPos("Sync Tracks", ImVec2(0, 380));
    ImGui::SetWindowSize("Sync Tracks", ImVec2(1280, 340));
}

// With 1,000 keys a track, and with none: the window's own cost apart from
// the keys.
void BM_SyncTracksWindowVsTimeline(benchmark::State& state) {
    static const Gui tracks, timeline;
    static TracksSession full(1000), bare(0);
    TracksSession& session = state.range(0) ? full : bare;
    benchPlayback().currentBeat = 100.0f;
    for (int i = 0; i < 10; ++i) {
        loopFrame(tracks, true, false, session, session.withTracks);
        if (i == 1) placeSyncTracks(tracks);
        loopFrame(timeline, true, false, session, session.withoutTracks);
    }
    compare(
        state, [&] { loopFrame(tracks, true, false, session, session.withTracks); },
        [&] { loopFrame(timeline, true, false, session, session.withoutTracks); },
        "sync_tracks_ms", "timeline_ms");
}
BENCHMARK(BM_SyncTracksWindowVsTimeline)
    ->Arg(1000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// The same on the CPU alone: the Sync Tracks window at 1280 x 340 against the
// timeline panel in a window of the same size.
void BM_SyncTracksWindowCpuVsTimelinePanel(benchmark::State& state) {
    static Headless tracks, timeline;
    static TracksSession session(1000);
    auto frame = [](const Headless& gui, bool syncTracks) {
        ImGui::SetCurrentContext(gui.context);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 380));
        ImGui::SetNextWindowSize(ImVec2(1280, 340));
        ImGui::Begin(syncTracks ? "Sync Tracks" : "Timeline bench");
        if (syncTracks)
            drawSyncTracks(session, benchPlayback(), session.withTracks);
        else
            drawTimelinePanel(session, session.withoutTracks, benchPlayback().currentBeat);
        ImGui::End();
        ImGui::Render();
    };
    benchPlayback().currentBeat = 100.0f;
    for (int i = 0; i < 10; ++i) {
        frame(tracks, true);
        frame(timeline, false);
    }
    compare(
        state, [&] { frame(tracks, true); }, [&] { frame(timeline, false); }, "sync_tracks_ms",
        "timeline_ms");
}
BENCHMARK(BM_SyncTracksWindowCpuVsTimelinePanel)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(2.0));

// A drag's edit of one event, back and forth by a beat, recorded or not; the
// loop's unsaved-changes check follows it as in the program.
void dragFrame(const Gui& gui, Event& event, float delta, bool record) {
    loopFrame(gui, true, true);
    const float start = event.start, end = event.end;
    event.start += delta;
    event.end += delta;
    Editor& editor = benchEditor();
    if (record) recordEdit(editor, std::make_unique<RangeChange>(event, start, end), &event);
    Session& session = benchSession();
    session.changes.afterFrame(*session.demo(), takeDocumentEdited(editor),
                               documentEditUnderWay(editor), SDL_GetTicks());
}

void BM_UndoRecordingOverBuiltin(benchmark::State& state) {
    static const Gui recorded, unrecorded;
    Event& event = *use(builtin())->events[2];
    benchPlayback().currentBeat = (event.start + event.end) / 2;
    for (int i = 0; i < 10; ++i) {
        loopFrame(recorded, true, true);
        loopFrame(unrecorded, true, true);
    }
    float delta = 1.0f;
    compare(
        state,
        [&] {
            dragFrame(recorded, event, delta, true);
            delta = -delta;
        },
        [&] {
            dragFrame(unrecorded, event, delta, false);
            delta = -delta;
        },
        "recorded_ms", "unrecorded_ms");
    UndoHistory& history = benchEditor().forDocument().edits.history;
    state.counters["steps_held"] = double(history.undoCount());
    history.clear();
}
BENCHMARK(BM_UndoRecordingOverBuiltin)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(benchMinTime(3.0));

// One drag step recorded and sealed with the history full, so each record
// also drops the oldest step: no GUI, no GL.
void BM_UndoStepAtCap(benchmark::State& state) {
    Demo demo;
    Event* event = demo.events.push_back(new Event("dragged", nullptr, 0.0f, 16.0f));
    MemoryBudget memory = documentMemoryBudget();
    UndoHistory history(memory);
    float delta = 1.0f;
    for (auto _ : state) {
        const float start = event->start, end = event->end;
        event->start += delta;
        event->end += delta;
        delta = -delta;
        history.record(std::make_unique<RangeChange>(*event, start, end), event);
        history.seal();
    }
    state.counters["steps_held"] = double(history.undoCount());
}
BENCHMARK(BM_UndoStepAtCap)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    return runGlBenchmarks(argc, argv, "Tarvik editor bench");
}
