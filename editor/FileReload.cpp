// Files changed on disk, taken into the document.
#include "editor/FileReload.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include "rules/FileChanges.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Files.h"
#include "document/MemoryBudget.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/FileActions.h"
#include "editor/ReloadSteps.h"
#include "editor/ShaderEditor.h"
#include "render/DocumentGl.h"
#include "render/TextureGl.h"

namespace {

// The file's bytes; false with a line printed when it cannot be read.
bool readFile(const std::string& path, std::string* bytes) {
    uint32_t size = 0;
    std::string reason;
    void* block = readFileBytes(path, &size, &reason);
    if (!block) {
        std::printf("Not reloading %s: %s; the document keeps what it holds\n", path.c_str(),
                    reason.c_str());
        return false;
    }
    bytes->assign(static_cast<const char*>(block), size);
    std::free(block);
    return true;
}

bool sameBytes(const ByteBuffer* held, const std::string& bytes) {
    return held && held->size == bytes.size() &&
           (bytes.empty() || std::memcmp(held->bytes, bytes.data(), bytes.size()) == 0);
}

bool holdsFile(const ShaderProgram& program, const std::string& path,
               const std::string& bytes) {
    return (program.vertexPath != path || program.vertexSource == bytes) &&
           (program.fragmentPath != path || program.fragmentSource == bytes);
}

void reloadProgram(Session& session, Editor& editor, ShaderProgram& program,
                   const std::string& path, const std::string& bytes) {
    if (holdsFile(program, path, bytes)) return;
    if (editor.shaderEditor.savedFiles.holdsOwn(FileWatcher::fileKey(path), bytes)) return;
    ShaderEditorPicks& picks = editor.forDocument().shaderEditor;
    if (!picks.typed.count(&program)) {
        loadProgramFiles(editor, *session.gl(), program, LoadBuild::Rebuild);
    } else if (picks.changedOnDisk.insert(&program).second) {
        reportFileStatus(editor.status,
                         path + " changed on disk; the Shader Editor keeps the typed text "
                                "until you take the file or keep the text",
                         false);
    }
}

bool inDocument(const Demo* demo, const Texture* texture) {
    return demo && std::find(demo->textures.begin(), demo->textures.end(), texture) !=
                       demo->textures.end();
}

void refuseImage(Editor& editor, const std::string& path, const std::string& refusal) {
    reportFileStatus(editor.status,
                     "Not reloading image " + path + ": " + refusal +
                         "; the image loaded before is kept",
                     true);
}
}  // namespace

FileReload::FileReload(Session& session, Editor& editor)
    : session_(session),
      editor_(editor),
      listener_(session.onReplaced([this] { documentReplaced(); })) {}

FileReload::~FileReload() {
    session_.stopFollowing(listener_);
    for (const ImageDecodeRun& run : decoding_) session_.memory().release(run.working);
}

void FileReload::documentReplaced() {
    replaced_ = replacedSinceReport_ = true;
    // What is being decoded for the old document's textures goes nowhere;
    // what is being uploaded goes with the old document's GL side.
    for (ImageDecodeRun& run : decoding_) run.texture = nullptr;
    uploading_.clear();
}

void FileReload::reloadFile(const std::string& path) {
    Demo& demo = *session_.demo();
    // Judged again at every read: what the path leads to may have changed
    // since it was followed (a file replaced by a symlink).
    const std::string refusal = editor_.forDocument().files.refusal(path, "Not reloading");
    if (!refusal.empty()) {
        std::printf("%s\n", refusal.c_str());
        return;
    }
    std::string bytes;
    if (!readFile(path, &bytes)) return;
    for (ShaderProgram* program : demo.shaders)
        if (program->vertexPath == path || program->fragmentPath == path)
            reloadProgram(session_, editor_, *program, path, bytes);
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    for (Texture* texture : demo.textures)
        if (texture->name == path) startImageDecode(*texture, path, shared);
}

// The header is checked and the decode's memory reserved here; the decoding
// itself runs on a thread while the frames show the picture loaded before.
// A file that changes again while its image decodes is read again once that
// decode ends, so one texture never has two decodes under way.
void FileReload::startImageDecode(Texture& texture, const std::string& path,
                                  std::shared_ptr<const std::string> bytes) {
    for (ImageDecodeRun& run : decoding_)
        if (run.texture == &texture) {
            run.again = true;
            return;
        }
    // The picture on its way to GL is no longer the file's.
    dropImageUpload(texture);
    if (sameBytes(texture.image.get(), *bytes)) return;
    const ByteBuffer image(bytes->data(), uint32_t(bytes->size()));
    ImageFormat format = ImageFormat::Unknown;
    size_t working = 0;
    MemoryBudget& memory = session_.memory();
    std::string refusal = backgroundDecodeRefusal(image, memory, &format, &working);
    if (refusal.empty() && !memory.reserve(working))
        refusal = "its decoding does not fit in the memory left to the document";
    if (!refusal.empty()) return refuseImage(editor_, path, refusal);
    prepareDecoder(bytes->data(), bytes->size());
    decoding_.push_back(ImageDecodeRun{&texture, path, bytes, working, false,
                                       std::make_unique<BackgroundDecode>(bytes, format)});
}

void FileReload::finishImageDecode(ImageDecodeRun& run) {
    DecodedImage decoded = run.decode->take();
    session_.memory().release(run.working);
    Demo* demo = session_.demo();
    if (!run.texture || !inDocument(demo, run.texture) || run.texture->name != run.path) return;
    if (run.again) return reloadFile(run.path);
    const std::string refusal = session_.gl()->startUpload(*run.texture, std::move(decoded));
    if (!refusal.empty()) return refuseImage(editor_, run.path, refusal);
    uploading_.push_back(ImageUploadRun{run.texture, run.path, run.bytes});
}

void FileReload::dropImageUpload(const Texture& texture) {
    const auto run = std::find_if(uploading_.begin(), uploading_.end(),
                                  [&](const ImageUploadRun& r) { return r.texture == &texture; });
    if (run == uploading_.end()) return;
    session_.gl()->dropUpload(texture);
    uploading_.erase(run);
}

// The document takes the new file at the frame the picture changes, so Save
// and undo always see the file whose picture shows.
void FileReload::finishImageUpload(const ImageUploadRun& run) {
    Texture& texture = *run.texture;
    auto image = std::make_unique<ByteBuffer>(run.bytes->data(), uint32_t(run.bytes->size()));
    std::swap(texture.image, image);
    std::printf("Reloaded image %s (%d x %d)\n", run.path.c_str(), int(texture.width),
                int(texture.height));
    recordEdit(editor_, std::make_unique<ImageChange>(texture, std::move(image)));
}

void FileReload::advanceImageUploads() {
    if (uploading_.empty()) return;
    DocumentGl& gl = *session_.gl();
    const std::vector<Texture*> done = gl.advanceUploads(uploadBytesPerFrame);
    Demo* demo = session_.demo();
    std::vector<ImageUploadRun> finished;
    for (auto run = uploading_.begin(); run != uploading_.end();) {
        const bool isDone = std::count(done.begin(), done.end(), run->texture) > 0;
        if (!isDone && gl.uploading(*run->texture)) {
            ++run;
            continue;
        }
        // An upload dropped by an undo or the texture's deletion goes with no
        // step; one whose texture was renamed meanwhile still shows its file.
        if (isDone && inDocument(demo, run->texture)) finished.push_back(std::move(*run));
        run = uploading_.erase(run);
    }
    for (const ImageUploadRun& run : finished) finishImageUpload(run);
}

void FileReload::finishImageDecodes() {
    std::vector<ImageDecodeRun> finished;
    for (auto run = decoding_.begin(); run != decoding_.end();) {
        if (!run->decode->done()) {
            ++run;
            continue;
        }
        finished.push_back(std::move(*run));
        run = decoding_.erase(run);
    }
    // Finishing one may start another decode of the same texture.
    for (ImageDecodeRun& run : finished) finishImageDecode(run);
}

void FileReload::followDocument() {
    const unsigned long revision = editor_.forDocument().edits.revision;
    if (!replaced_ && revision == revision_) return;
    replaced_ = false;
    revision_ = revision;
    std::vector<std::string> files =
        session_.demo() ? documentFiles(*session_.demo()) : std::vector<std::string>();
    // Most edits (typing, a drag) name the same files.
    if (files == followed_) return;
    followed_ = std::move(files);
    watcher_.watch(followable());
}

// The document's files its rule lets be followed; each one refused is named
// once per document.
std::vector<std::string> FileReload::followable() {
    if (replacedSinceReport_) reported_.clear();
    replacedSinceReport_ = false;
    std::vector<std::string> files;
    for (const std::string& path : followed_) {
        const std::string refusal = editor_.forDocument().files.refusal(path, "Not following");
        if (refusal.empty())
            files.push_back(path);
        else if (reported_.insert(path).second)
            std::printf("%s\n", refusal.c_str());
    }
    return files;
}

void FileReload::poll(uint32_t nowMs) {
    if (!session_.demo() || !session_.gl()) return;
    finishImageDecodes();
    advanceImageUploads();
    if (!watcher_.active()) return;
    followDocument();
    for (const std::string& path : watcher_.settled(nowMs)) reloadFile(path);
}
