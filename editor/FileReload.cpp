// Files changed on disk, taken into the document.
#include "editor/FileReload.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "app/FileChanges.h"
#include "app/Session.h"
#include "document/Demo.h"
#include "document/Files.h"
#include "editor/Editor.h"
#include "editor/EditorUndo.h"
#include "editor/FileActions.h"
#include "editor/ReloadSteps.h"
#include "editor/ShaderEditor.h"
#include "render/DocumentGl.h"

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

void reloadImage(Session& session, Editor& editor, Texture& texture, const std::string& path,
                 const std::string& bytes) {
    if (sameBytes(texture.image.get(), bytes)) return;
    auto image = std::make_unique<ByteBuffer>(bytes.data(), uint32_t(bytes.size()));
    const std::string refusal = session.gl()->replaceImage(texture, *image);
    if (!refusal.empty()) {
        reportFileStatus(editor.status,
                         "Not reloading image " + path + ": " + refusal +
                             "; the image loaded before is kept",
                         true);
        return;
    }
    std::swap(texture.image, image);
    std::printf("Reloaded image %s (%d x %d)\n", path.c_str(), int(texture.width),
                int(texture.height));
    recordEdit(editor, std::make_unique<ImageChange>(texture, std::move(image)));
}

void reloadFile(Session& session, Editor& editor, const std::string& path) {
    Demo& demo = *session.demo();
    std::string bytes;
    if (!readFile(path, &bytes)) return;
    for (ShaderProgram* program : demo.shaders)
        if (program->vertexPath == path || program->fragmentPath == path)
            reloadProgram(session, editor, *program, path, bytes);
    for (Texture* texture : demo.textures)
        if (texture->name == path) reloadImage(session, editor, *texture, path, bytes);
}
}  // namespace

void reloadFiles(Session& session, Editor& editor, const std::vector<std::string>& storedPaths) {
    if (!session.demo() || !session.gl()) return;
    for (const std::string& path : storedPaths) reloadFile(session, editor, path);
}

FileReload::FileReload(Session& session, Editor& editor)
    : session_(session),
      editor_(editor),
      listener_(session.onReplaced([this] { replaced_ = true; })) {}

FileReload::~FileReload() { session_.stopFollowing(listener_); }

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
    watcher_.watch(followed_);
}

void FileReload::poll(uint32_t nowMs) {
    if (!watcher_.active()) return;
    followDocument();
    const std::vector<std::string> settled = watcher_.settled(nowMs);
    if (!settled.empty()) reloadFiles(session_, editor_, settled);
}
