// Entry point: start-up, the frame loop and shutdown of the player.
//
// Start-up brings up SDL, a borderless window as large as the desktop, the GL
// context, GLEW and the GUI, then chooses the document (content.dat or the
// built-in production) before the GUI makes its font texture, so the
// document's textures are the first GL textures of the context. The
// built-in production's cards are decoded on worker threads meanwhile. The
// loop runs until the player's quit flag is set, each frame in one order:
// the beat clock, the events, the files followed on disk, the editor's
// windows (edits, seeks, window switches), then the frame built from what
// they left and drawn once, into the window or the Viewport's picture, the
// GUI drawn over it, the swap, and the GL objects that left the document
// deleted.
//
// The document is warmed (render/Warmup.h) before the first frame that
// draws one of its effects, or right after the first frame if that draws
// none: a production's first frames fall in the music's lead-in
// before beat 0, where nothing plays, so the window shows them without
// waiting for every program and image of the document.
#include <GL/glew.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include "rules/BeatClock.h"
#include "app/Builtin.h"
#include "app/Diagnostics.h"
#include "app/Display.h"
#include "app/ExporterProgram.h"
#include "app/KeyHold.h"
#include "app/Keys.h"
#include "app/Playback.h"
#include "app/PlayerFrame.h"
#include "app/ProcessSignals.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/ExportDemo.h"
#include "editor/FileActions.h"
#include "editor/FileReload.h"
#include "editor/ViewportPicture.h"
#include "rules/ExportOptions.h"
#include "render/DocumentBuild.h"
#include "render/FrameState.h"
#include "render/Warmup.h"

namespace {
const char* const glslVersion = "#version 150";

// Everything the player runs on, owned here and passed to whoever needs it.
struct Player {
    Display display;
    Session session;
    Playback playback;
    // Follows the session's replacements, so it comes after it.
    Editor editor{session};
    // Ends the loop. Set by the events, the run's end and the SDL event
    // watch (possibly on another thread); the frames' stop check reads it
    // between effects.
    std::atomic<bool> quit{false};
    // What each frame is drawn with, set once per frame.
    PlayerFrame frame{quit, session.memory()};
    // Follows the document's files on disk; none with --no-watch.
    std::unique_ptr<FileReload> fileReload;
    // The start-up document has not been warmed yet.
    bool warmPending = false;
    // The GUI's program and font texture are made after the first frame, as
    // the warm-up runs: the first frame waits for no shader compiler.
    bool guiGlReady = false;
};

// quit: the player's quit flag.
int onAppEvent(void* quit, SDL_Event* event) {
    if (event->type == SDL_APP_WILLENTERBACKGROUND) *static_cast<std::atomic<bool>*>(quit) = true;
    return 1;
}

void printGlVersions() {
    std::printf("OpenGL version: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::printf("GLSL version: %s\n",
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    std::printf("Vendor: %s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    std::printf("Renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void startGui(const Display& display, Editor& editor) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Before the first frame reads imgui.ini.
    registerTimelineViewSettings(editor.timelineView);
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui_ImplSDL2_InitForOpenGL(display.window, display.glContext);
    ImGui_ImplOpenGL3_Init(glslVersion);
    ImGui::StyleColorsDark();
    // Built now, so GUI frames can run before the GUI's GL objects exist.
    ImGui::GetIO().Fonts->Build();
}

// A document named on the command line must read: the user asked for it, so
// it is one line and status 1, not the built-in production.
void chooseNamedDocument(Player& player, const std::string& name) {
    Session& session = player.session;
    LoadedDocument loaded = readDocumentFile(name.c_str(), session.memory());
    if (!loaded) {
        SDL_GL_DeleteContext(player.display.glContext);
        SDL_DestroyWindow(player.display.window);
        SDL_Quit();
        std::exit(1);
    }
    session.fileName = name;
    session.documentName = name;
    session.replace(std::move(loaded));
}

void chooseDocument(Player& player, const std::string& named, BuiltinCards& cards) {
    if (!named.empty()) return chooseNamedDocument(player, named);
    Session& session = player.session;
    // Without a content.dat that opens, the built-in production plays quietly;
    // one that opens but is not a regular document file is reported first.
    if (LoadedDocument loaded =
            readDocumentFile("content.dat", session.memory(), nullptr, UnopenedFile::Quiet)) {
        session.fileName = "content.dat";
        session.documentName = "content.dat";
        session.replace(std::move(loaded));
        return;
    }
    LoadedDocument builtin;
    builtin.demo = buildBuiltinProduction();
    // The cards and the programs reach GL in the warm-up, after the first
    // frame.
    builtin.gl = std::make_unique<DocumentGl>(*builtin.demo, session.memory(), cards.take(),
                                              MakeGl::AtFirstUse);
    session.replace(std::move(builtin));
}

// The built-in production plays when no document is named and there is no
// content.dat; one that exists but does not read gets its cards decoded late.
bool builtinProductionExpected(const std::string& named) {
    return named.empty() && access("content.dat", F_OK) != 0;
}

void startup(Player& player, const std::string& document) {
    BuiltinCards cards;
    if (builtinProductionExpected(document)) cards.start(player.session.memory().limit());
    printDirectory("./resources");
    startSdl(displayRequestFromEnvironment());
    setGlAttributes();
    player.display = openWindowAndContext();
    printGlVersions();
    startGui(player.display, player.editor);
    glClearColor(0, 0, 0, 1);
    chooseDocument(player, document, cards);
    player.warmPending = true;
}

// Into the window, at its size, whether or not the Viewport shows.
void warmDocument(Player& player) {
    player.warmPending = false;
    const Display& display = player.display;
    warmPrograms(*player.session.gl(), player.frame.current().inputs,
                 RenderTarget::window(display.width, display.height));
}

// The back-end sets the modifiers from SDL's keyboard state, which runs ahead
// of the key events still held; the GUI takes them from the keys it has seen.
void modifiersFromGuiKeys() {
    ImGuiIO& io = ImGui::GetIO();
    const auto down = [&io](SDL_Scancode left, SDL_Scancode right) {
        return io.KeysDown[left] || io.KeysDown[right];
    };
    io.KeyCtrl = down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    io.KeyShift = down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    io.KeyAlt = down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    io.KeySuper = down(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
}

// Quit and the editor switch act on the events as they come; the GUI gets
// key events through the hold, so a press shorter than a frame still counts.
// A hang-up quits as a quit event does.
void handleEvents(KeyHold& keyHold, Editor& editor, std::atomic<bool>& quit) {
    if (hangUpReceived()) quit = true;
    for (const SDL_Event& held : keyHold.beginFrame()) ImGui_ImplSDL2_ProcessEvent(&held);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (keyHold.passNow(event)) ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT) quit = true;
        if (event.type != SDL_KEYUP) continue;
        switch (keyReleaseAction(event.key.keysym.sym, event.key.keysym.mod)) {
            case KeyAction::Quit: quit = true; break;
            case KeyAction::ToggleEditor: editor.visible = !editor.visible; break;
            case KeyAction::None: break;
        }
    }
    modifiersFromGuiKeys();
}

// The editor's windows for this frame (or none, with the cursor hidden):
// everything that moves the playback or changes the document happens here,
// before the frame is built.
void runEditor(Player& player) {
    Session& session = player.session;
    Editor& editor = player.editor;
    // The loop holds whether or not the editor shows.
    followLoop(editor.timelineView, player.playback);
    if (!editor.visible) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
        return;
    }
    drawEditor(session, player.playback, editor);
    // The editor reports each edit as it records it.
    session.changes.afterFrame(*session.demo(), takeDocumentEdited(editor),
                               documentEditUnderWay(editor), SDL_GetTicks());
}

// The clock counts at the current document's tempo: a tempo edited, undone or
// loaded with a document moves the beat, never the music.
void followDocumentTempo(Player& player) {
    if (const Demo* demo = player.session.demo()) player.playback.followTempo(demo->musicTempo());
}

void advanceClock(Player& player) {
    Playback& playback = player.playback;
    followDocumentTempo(player);
    if (!playback.paused) playback.currentBeat = playback.clockBeat(SDL_GetTicks());
    switch (runEndAt(playback.currentBeat, player.session.demo()->endBeat(), player.editor.visible,
                     playback.paused)) {
        case RunEnd::Ends: player.quit = true; break;
        case RunEnd::PausesAtTimelineEnd:
            playback.togglePause();
            playback.currentBeat = timelineLastBeat;
            break;
        case RunEnd::Plays: break;
    }
}

void runFrame(Player& player, KeyHold& keyHold) {
    Session& session = player.session;
    Display& display = player.display;
    advanceClock(player);
    handleEvents(keyHold, player.editor, player.quit);
    pollExportDemo(player.editor);
    if (player.fileReload) player.fileReload->poll(SDL_GetTicks());

    if (player.guiGlReady) ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    runEditor(player);
    followDocumentTempo(player);
    FrameState& frame = buildPlayerFrame(player.frame, player.playback, player.editor,
                                         display.width, display.height,
                                         ImGui::GetIO().WantCaptureMouse);
    ImGui::Render();

    SDL_GL_MakeCurrent(display.window, display.glContext);
    if (player.warmPending && session.demo()->effectAt(frame.inputs.beat)) warmDocument(player);
    drawPlayerFrame(*session.gl(), frame);
    showViewportPicture(*ImGui::GetDrawData(), *session.gl(), frame);
    if (player.guiGlReady) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // What left the document during the GUI frame goes now that the draw
    // list naming it has been drawn.
    session.frameDrawn();
    SDL_GL_SwapWindow(display.window);
    player.playback.framePresented(SDL_GetTicks());
    player.guiGlReady = true;
    if (player.warmPending) warmDocument(player);
    SDL_Delay(2);
}

// False when memory ran out where nothing could be refused (reading a
// document or an image refuses it on its own): the run then ends as a quit
// does, the unsaved work kept first.
bool runFrames(Player& player, KeyHold& keyHold) {
    try {
        while (!player.quit) runFrame(player, keyHold);
        return true;
    } catch (const std::bad_alloc&) {
        std::printf("Not enough memory to go on: the program ends, unsaved changes first\n");
        return false;
    }
}

void shutdown(Player& player) {
    SDL_DelEventWatch(onAppEvent, &player.quit);
    // The document's GL objects go while their context is still there.
    player.session.replace(LoadedDocument{});
    player.session.frameDrawn();
    SDL_GL_DeleteContext(player.display.glContext);
    SDL_DestroyWindow(player.display.window);
    SDL_Quit();
}

// Without a sound device there is no clock to play by: one line naming the
// driver and SDL's reason, and status 1, as when the window cannot be had.
[[noreturn]] void failWithoutSound(Player& player) {
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_Log("cannot open the sound device (SDL audio driver %s): %s", driver ? driver : "none",
            SDL_GetError());
    shutdown(player);
    std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
    // Diagnostics are read line by line by whoever watches the program.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CommandLine command = parseCommandLine(argc, argv);
    if (command.kind == CommandKind::Export) return runExporterProgram(argv);
    // --parts splits the range that the export would have.
    useDocumentEnd(command);
    if (command.kind != CommandKind::Play) return answerCommandLine(command);
    // Lives until the process exits: std::exit below destroys no locals, so
    // the mixer is never torn down under the audio thread.
    Player player;
    answerProcessSignals();
    startup(player, command.document);
    if (command.watch)
        player.fileReload = std::make_unique<FileReload>(player.session, player.editor);
    noteRecoveryCopies(player.editor.recovery, player.session, player.editor.status);
    if (!player.playback.openAudioDevice()) failWithoutSound(player);
    startDocumentMusic(player.playback, player.session);
    SDL_AddEventWatch(onAppEvent, &player.quit);
    checkGlErrors("flushing");
    SDL_ShowCursor(0);

    KeyHold keyHold;
    const bool ranOut = !runFrames(player, keyHold);
    // Esc, the close box, SIGTERM, SIGINT, SIGHUP, the end of the run and
    // memory running out all come here: a running export is stopped, and
    // work not yet saved is kept in a recovery copy before anything goes.
    stopExportDemo(player.editor);
    // Status 1 when memory ran out or unsaved work could be kept nowhere.
    const bool kept = keepUnsavedWork(player.session);
    shutdown(player);
    std::exit(kept && !ranOut ? 0 : 1);
}
