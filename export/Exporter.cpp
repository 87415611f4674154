// The export run. It loads the document as the player does (the named file,
// else content.dat, else the built-in production when there is no
// content.dat; a document that is there but does not read fails the
// export), decodes the stretch of the music that the range covers, renders
// each frame into the off-screen target with the beat and sound level
// computed from the frame index, reads it back into a block of the
// encoder's pool and queues it. Rendering and encoding overlap; the render
// waits only when the pool is full.
//
// Every frame is drawn as the player's full-screen path draws it: cleared to
// the player's clear colour, then the effect of the event at the frame's
// beat, so an effect's inputs (and feedback) advance once per exported
// frame. The prepare pass runs first, as at start-up, at beat 0 in silence.
// ShaderToy programs see iFrame counted from the range's first frame (or
// their event's), a frame lasting 1 / fps seconds, no mouse, and a date that
// follows from the beat.
//
// Some frames of the range (--frames A:B) come out as the whole export has
// them: the frames before A advance the frame counter, and those whose
// effects carry state to later frames (feedback, cycles) are drawn again
// without being read back; the music is decoded from the range's start.
//
// Before the first frame, every program the range plays must have built
// (export/ProgramCheck.h), and before each step that has the graphics
// driver allocate there must be room for it (export/DriverHeadroom.h): both
// end the export in one line instead of frames of the placeholder colour or
// a crash inside the driver.
//
// What a run holds (its stop check, export/ExportStop.h; the GL context; the
// document; the frame state) is owned by runExport and the steps it calls,
// and handed down to whatever uses it.
#include "export/Exporter.h"
#include <GL/glew.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include "app/Builtin.h"
#include "app/Diagnostics.h"
#include "rules/BeatClock.h"
#include "app/Playback.h"
#include "rules/SoundLevel.h"
#include "app/DocumentMusic.h"
#include "document/Demo.h"
#include "document/DocumentFile.h"
#include "document/MemoryBudget.h"
#include "export/DriverHeadroom.h"
#include "export/EncoderThread.h"
#include "export/ExportContext.h"
#include "export/ExportStop.h"
#include "rules/FrameParts.h"
#include "export/FrameSink.h"
#include "rules/MusicPcm.h"
#include "export/OffscreenTarget.h"
#include "export/ProgramCheck.h"
#include "rules/Progress.h"
#include "render/DocumentBuild.h"
#include "render/FrameState.h"
#include "render/MusicTexture.h"
#include "render/Warmup.h"
#include "rules/ShaderToyInputs.h"
extern "C" {
#include <libavutil/log.h>
}

namespace {
bool missing(const char* path) {
    struct stat info;
    return stat(path, &info) != 0 && errno == ENOENT;
}

// The document as the player chooses it: the named file, else content.dat,
// else the built-in production when there is no content.dat. A document
// that is there but cannot be read fails the export (the player would play
// the built-in production instead, but an export of it would be mistaken
// for the user's): null with the reason.
LoadedDocument loadDocument(const std::string& named, MemoryBudget& memory, std::string& error) {
    const char* name = named.empty() ? "content.dat" : named.c_str();
    if (named.empty() && missing(name)) {
        LoadedDocument builtin;
        builtin.demo = buildBuiltinProduction();
        builtin.gl = std::make_unique<DocumentGl>(*builtin.demo, memory);
        return builtin;
    }
    std::string reason;
    try {
        if (LoadedDocument loaded = readDocumentFile(name, memory, &reason, UnopenedFile::Silent))
            return loaded;
    } catch (const std::bad_alloc&) {
        reason = "cannot allocate the memory it needs";
    }
    error = "Cannot read " + std::string(name) + ": " + reason;
    return LoadedDocument{};
}

// The track the player would play.
// A track that does not decode gives an export without sound, as the player
// then plays silence.
std::unique_ptr<MusicPcm> decodeTrack(const Demo& demo, const FrameClock& clock, int64_t frames) {
    const MusicBytes track = documentMusic(&demo);
    const void* bytes = track.bytes;
    const size_t size = track.size;
    auto pcm = std::make_unique<MusicPcm>();
    // Past the last frame's time, the last sound level still reads 50 frames.
    const int64_t count = musicLeadIn + audioLength(clock, frames) + soundLevelSamples / 2;
    std::string reason;
    if (const char* refusal = musicSizeRefusal(size))
        reason = refusal;
    else if (decodeMusic(bytes, size, frameSample(clock, 0) - musicLeadIn, count, *pcm, reason))
        return pcm;
    std::printf("The music cannot be decoded (%s); the export has no sound\n", reason.c_str());
    return nullptr;
}

// The values of one exported frame: all follow from the beat and the
// level, so two exports of a document are identical, and a farmed export
// equals a one-machine export. The date too: the day is fixed and the time
// of day is the music's time, so a clock a shader draws still runs.
void setExportFrame(FrameState& frame, const ExportScene& scene, float beat, int level) {
    FrameInputs& inputs = frame.inputs;
    inputs.beat = beat;
    inputs.sound = level;
    inputs.musicSeconds = musicSecondsAtBeat(beat, scene.rate);
    fixedShaderToyDate(scene.date, inputs.musicSeconds, inputs.date);
}

std::unique_ptr<FrameSink> openSink(const ExportOptions& options, const FrameClock& clock,
                                    int64_t frames, const MusicPcm* music, std::string& error) {
    if (options.kind == OutputKind::PngSequence) return openPngSequence(options, error);
    return openVideoFile(options, clock, frames, music, error);
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "tarvik: %s\n", reason.c_str());
    return 1;
}

// A program the range plays that does not build fails the export before its
// first frame: its whole log, then one line with its path and first error
// (the line a farm or the editor shows).
bool refuseUnbuiltPrograms(const ExportScene& scene, const std::vector<const Effect*>& played) {
    ProgramFailure failure;
    if (!findProgramFailure(scene.gl, programsOf(played), failure)) return false;
    std::fprintf(stderr, "%s\n", failure.log.c_str());
    fail(failure.what + ": " + failure.firstLine());
    return true;
}

// What the driver allocates while the frames run: each played effect's
// output at the frame size (made at its first draw) and the code for the
// frame's state, beside the frames the encoder holds.
std::string frameHeadroomRefusal(const ExportOptions& options, size_t playedEffects) {
    const size_t frameBytes = size_t(options.width) * size_t(options.height) * 4;
    return headroomRefusal(stepHeadroom + (playedEffects + 3) * frameBytes,
                           "the frames of " + std::to_string(options.width) + "x" +
                               std::to_string(options.height));
}

int levelAt(const MusicPcm* music, const FrameClock& clock, int64_t n) {
    return music ? soundLevelAt(*music, frameSample(clock, n)) : 0;
}

// Brings the run's frame to where the whole export has it before the
// range's first frame: what earlier frames leave behind is the frame counter
// and the outputs of effects with state, so only frames that draw such
// effects are drawn.
bool catchUp(const ExportRun& run, std::string& error) {
    const auto stateful = statefulEffects(run.scene.demo);
    const Event* last = nullptr;
    bool keepsState = false;
    for (int64_t n = 0; n < run.range.first; ++n) {
        const float beat = frameBeat(run.clock, n);
        const Event* event = run.scene.demo.eventAt(beat);
        if (n == 0 || event != last) keepsState = eventKeepsState(event, stateful);
        last = event;
        if (!keepsState)
            run.frame.counter.advance(event, beat);
        else if (!drawExportFrame(run.scene, run.frame, beat, levelAt(run.music, run.clock, n)))
            return error = "export stopped before the end", false;
    }
    return true;
}

// Renders and queues every frame; false when the sink failed or a stop was
// requested, with the reason in error when it is not the sink's.
bool renderFrames(const ExportRun& run, EncoderThread& encoder, std::string& error) {
    if (!catchUp(run, error)) return false;
    for (int64_t n = run.range.first; n < run.range.end; ++n) {
        const float beat = frameBeat(run.clock, n);
        if (!drawExportFrame(run.scene, run.frame, beat, levelAt(run.music, run.clock, n)))
            return error = "export stopped before the end", false;
        uint8_t* block = encoder.acquire();
        if (!block) return false;
        readOffscreenTarget(run.target, block);
        encoder.submit(block);
        if (run.progress) run.progress->frameDone(n + 1 - run.range.first);
    }
    return true;
}

// The sound alone: every packet of it the whole export would write.
int exportSound(const ExportOptions& options, const FrameClock& clock, int64_t frames,
                const MusicPcm* music) {
    if (!music) return fail("there is no sound to write: the music does not decode");
    std::string error;
    std::unique_ptr<FrameSink> sink = openVideoFile(options, clock, frames, music, error);
    if (!sink) return fail(error);
    if (sink->finish()) return 0;
    error = sink->error;
    sink->abandon();
    return fail(error);
}

int exportScene(const ExportScene& scene, FrameState& frame, const ExportOptions& options,
                const OffscreenTarget& target) {
    const FrameClock clock = frameClockAt(options.from, options.fps, scene.rate, musicSampleRate);
    const int64_t total = frameCount(clock, options.to);
    if (options.kind != OutputKind::SoundFile) {
        // Every part of a range checks the whole range, so all parts agree.
        const std::vector<const Effect*> played = playedEffects(scene.demo, clock, total);
        if (refuseUnbuiltPrograms(scene, played)) return 1;
        if (const std::string refusal = frameHeadroomRefusal(options, played.size());
            !refusal.empty())
            return fail(refusal);
    }
    // A PNG sequence has no sound, but its frames still follow the music's level.
    const std::unique_ptr<MusicPcm> music = decodeTrack(scene.demo, clock, total);
    if (options.kind == OutputKind::SoundFile)
        return exportSound(options, clock, total, music.get());
    const FrameRange range = chosenFrames(options);
    const int64_t frames = range.end - range.first;
    std::string error;
    std::unique_ptr<FrameSink> sink =
        openSink(options, clock, frames, options.audio ? music.get() : nullptr, error);
    if (!sink) return fail(error);
    Progress progress(frames, stderr);
    const ExportRun run{scene, frame, target, clock, range, music.get(), *sink, &progress};
    if (exportFrames(run, error)) return progress.end(frames), 0;
    progress.interrupt();
    if (error.empty()) error = sink->error;
    sink->abandon();
    return fail(error);
}

// The document's export into the target of the open context. Its GL
// objects go before this returns, while their context is still there.
int exportDocument(const ExportOptions& options, const std::string& document,
                   const OffscreenTarget& target, StopCheck& stop) {
    std::string error;
    // The export's own budget, made first so it outlives all that counts in it.
    MemoryBudget memory = documentMemoryBudget();
    LoadedDocument loaded = loadDocument(document, memory, error);
    if (!loaded) return fail(error);
    // The player's clock and clear colour, so the frames show what it shows.
    const ExportScene scene{*loaded.demo, *loaded.gl, beatRateOf(loaded.demo->musicTempo()),
                            playerClearColour, options.date};
    error = headroomRefusal(stepHeadroom, "warming the document's programs");
    if (!error.empty()) return fail(error);
    // The music texture waits for the whole music, so every frame reads it.
    MusicTexture music(MusicTexture::Decode::Wait, memory);
    const MusicBytes track = documentMusic(loaded.demo.get());
    music.setMusic(track.owner, track.bytes, track.size);
    FrameState frame = prepareExport(scene, target, stop);
    frame.inputs.music = &music;
    return exportScene(scene, frame, options, target);
}
}  // namespace

FrameState prepareExport(const ExportScene& scene, const OffscreenTarget& target,
                         StopCheck& stop) {
    FrameState frame;
    frame.target = RenderTarget::framebufferObject(target.framebuffer, target.width, target.height);
    frame.clearColour = scene.clearColour;
    frame.inputs.stop = &stop;
    setExportFrame(frame, scene, 0.0f, 0);
    bindOffscreenTarget(target);
    glClearColor(0, 0, 0, 1);
    warmPrograms(scene.gl, frame.inputs, frame.target);
    // Nothing else draws what the warm-up dropped.
    scene.gl.deleteForgotten();
    return frame;
}

bool drawExportFrame(const ExportScene& scene, FrameState& frame, float beat, int level) {
    if (frame.inputs.stop && frame.inputs.stop->stopRequested()) return false;
    setExportFrame(frame, scene, beat, level);
    return !drawFrame(scene.gl, frame).stopped;
}

bool exportFrames(const ExportRun& run, std::string& error) {
    run.frame.inputs.frameSeconds = 1.0f / float(run.clock.fps);
    const OffscreenTarget& target = run.target;
    EncoderThread encoder(run.sink, size_t(target.width) * size_t(target.height) * 4);
    if (!encoder.ready()) {
        error = encoder.threadMissing() ? "cannot allocate the encoding thread's stack"
                                        : "cannot allocate memory for frames of " +
                                              std::to_string(target.width) + "x" +
                                              std::to_string(target.height);
        return false;
    }
    if (renderFrames(run, encoder, error)) return encoder.finish();
    encoder.stop();
    return false;
}

int runCommandLine(const CommandLine& command) {
    if (command.kind != CommandKind::Export) return answerCommandLine(command);
    // Allocations of the steps below report themselves; this names the rest.
    try {
        return runExport(command.options, command.document);
    } catch (const std::bad_alloc&) {
        return fail("cannot allocate memory for the export at " +
                    std::to_string(command.options.width) + "x" +
                    std::to_string(command.options.height));
    }
}

int runExport(const ExportOptions& options, const std::string& document) {
    // First, so every thread the export starts inherits the blocked SIGHUP.
    ExportStop stop;
    av_log_set_level(AV_LOG_QUIET);  // failures are reported in one line of our own
    // A file size limit then fails the write (and the export, cleanly)
    // instead of killing the process with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    ExportContext context;
    std::string error = headroomRefusal(contextHeadroom, "the graphics driver");
    if (!error.empty() || !context.open(error)) return fail(error);
    const size_t targetBytes = size_t(options.width) * size_t(options.height) * 4;
    error = headroomRefusal(stepHeadroom + targetBytes, "the document's programs");
    if (!error.empty()) return fail(error);
    OffscreenTarget target;
    if (!createOffscreenTarget(target, options.width, options.height))
        return fail("the graphics driver cannot render " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " off screen");
    const int status = exportDocument(options, document, target, stop);
    checkGlErrors("export");
    destroyOffscreenTarget(target);
    return status;
}
