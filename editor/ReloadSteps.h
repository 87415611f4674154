// The undo step of a file that changed on disk and was taken into the
// document (editor/FileReload.h): an image file replacing a texture's. A
// shader file taken in is the step the shader editor's "Load" records
// (SourceChange, editor/UndoSteps.h).
#pragma once
#include <memory>
#include "document/ByteBuffer.h"
#include "editor/UndoHistory.h"

class ImageChange : public UndoStep {
public:
    // texture already holds its new image file; before is the one it held.
    ImageChange(Texture& texture, std::unique_ptr<ByteBuffer> before);

    void undo(Demo&, UndoObserver& observer) override { exchange(observer); }
    void redo(Demo&, UndoObserver& observer) override { exchange(observer); }
    size_t heldBytes() const override;

private:
    // The texture and the step hold each other's image file; the GL side
    // follows.
    void exchange(UndoObserver& observer);

    Texture* texture_;
    std::unique_ptr<ByteBuffer> other_;
};
