// The undo step of an image file changed on disk.
#include "editor/ReloadSteps.h"
#include <utility>
#include "document/Texture.h"

ImageChange::ImageChange(Texture& texture, std::unique_ptr<ByteBuffer> before)
    : texture_(&texture), other_(std::move(before)) {}

size_t ImageChange::heldBytes() const { return other_ ? other_->size : 0; }

void ImageChange::exchange(UndoObserver& observer) {
    std::swap(texture_->image, other_);
    observer.imageChanged(*texture_);
}
