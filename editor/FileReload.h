// Edit in your own editor: while the program runs (with the editor shown or
// not), the shader sources and images the document names are followed on
// disk (rules/FileWatcher.h), and a file whose bytes settle on something other
// than what the document holds is taken in, as one undo step that marks the
// document unsaved:
//
// - a shader source as by the shader editor's "Load", then rebuilt: the
//   compile log is printed and shown, and the picture follows, or stays on
//   the program last linked when the new source fails. A program with typing
//   not yet saved keeps its text: the shader editor offers the file instead;
// - an image through the checks of the image picker (a regular file, the
//   size its header declares, GL's limits, the memory budget), under the
//   texture's GL name; one that fails is reported in one line and the image
//   loaded before stays. Its header is checked first, against GL's largest
//   texture and against the budget for what decoding takes; it is then
//   decoded on a thread of its own while the frames go on with the picture
//   loaded before. Its pixels then reach GL a band of rows each frame
//   (uploadBytesPerFrame), into a texture of their own, and the texture
//   takes them, under a new GL name, at the frame its last row is in; only
//   then does the document hold the new file, as one undo step. A file that
//   changes again meanwhile drops the upload and is decoded anew; an undo
//   that gives the texture another picture, its deletion, Load and New drop
//   it too.
//
// Only the files the document's rule lets be followed are (document/
// WritablePath.h): a path leading outside the working directory and the
// document's own directory, not given in this run, is named in one line and
// neither followed nor read, judged again before every read.
//
// What the shader editor's "Save" has just written is the document's own and
// is not taken back. The files followed are looked up again when the
// document is replaced or edited, not every frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "rules/FileWatcher.h"
#include "render/ImageDecode.h"

class Editor;
class Session;
struct Texture;

// What a reloaded image gives GL each frame: a few milliseconds of a frame
// on llvmpipe, so an 8192 x 8192 image (256 MiB) reaches GL within about
// two seconds of frames that keep their pace.
constexpr size_t uploadBytesPerFrame = size_t(8) << 20;

class FileReload {
public:
    // Follows the session's documents for as long as it lives.
    FileReload(Session& session, Editor& editor);
    ~FileReload();
    FileReload(const FileReload&) = delete;
    FileReload& operator=(const FileReload&) = delete;

    // Once a frame, after the events and before the GUI frame.
    void poll(uint32_t nowMs);

private:
    // An image file being decoded for a texture.
    struct ImageDecodeRun {
        Texture* texture;  // none once its document is replaced
        std::string path;
        std::shared_ptr<const std::string> bytes;
        size_t working;  // reserved from the memory budget while it runs
        bool again;      // the file changed again meanwhile
        std::unique_ptr<BackgroundDecode> decode;
    };

    // A decoded image being given to GL for a texture.
    struct ImageUploadRun {
        Texture* texture;
        std::string path;
        std::shared_ptr<const std::string> bytes;
    };

    void documentReplaced();
    void followDocument();
    std::vector<std::string> followable();
    void reloadFile(const std::string& path);
    void startImageDecode(Texture& texture, const std::string& path,
                          std::shared_ptr<const std::string> bytes);
    void finishImageDecodes();
    void finishImageDecode(ImageDecodeRun& run);
    void dropImageUpload(const Texture& texture);
    void advanceImageUploads();
    void finishImageUpload(const ImageUploadRun& run);

    Session& session_;
    Editor& editor_;
    FileWatcher watcher_;
    int listener_;
    bool replaced_ = true;
    unsigned long revision_ = 0;
    std::vector<std::string> followed_;
    // The paths refused since the document was put in place, each named once.
    std::set<std::string> reported_;
    bool replacedSinceReport_ = true;
    std::vector<ImageDecodeRun> decoding_;
    std::vector<ImageUploadRun> uploading_;
};
