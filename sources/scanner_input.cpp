/*
 * Makes the first image of a finished TWAIN acquisition the document and frees the acquired
 * blocks. AcquiredImages is created before anything can throw, so its destructor still frees every
 * block when DIB_CopyToImage throws. OpenScanner runs one acquisition with the source's interface
 * hidden, restores the caller's hide setting, and hands over to TakeScannedImage.
 */
#include "sources/scanner_input.h"

#include "app/document.h"
#include "platform/services.h"
#include "sources/multitwain.h"

namespace quorvane {
namespace {

// Releases the images of the acquisition just run, each once: when asked,
// and at the latest when it goes.
class AcquiredImages {
public:
    AcquiredImages() = default;
    ~AcquiredImages() { Release(); }
    AcquiredImages(const AcquiredImages&) = delete;
    AcquiredImages& operator=(const AcquiredImages&) = delete;

    void Release() {
        // released_ remembers how many blocks are freed already, so a second Release or the
        // destructor frees none twice.
        for (; released_ < TWAIN_ImageCount(); ++released_) FreeBlock(TWAIN_ImageAt(released_));
    }

private:
    int released_ = 0;
};

}  // namespace

bool TakeScannedImage(PictureHolder& holder) {
    AcquiredImages images;
    // With no image there is nothing to free and no undo snapshot is taken.
    if (TWAIN_ImageCount() < 1) return false;
    UpdateUndo();
    DIB_CopyToImage(TWAIN_ImageAt(0), holder);
    // The blocks are freed as soon as the picture holds its copy.
    images.Release();
    ImageBitmap.SetSize(holder.Picture.Width(), holder.Picture.Height());
    ImageBitmap.Draw(holder.Picture, 0, 0);
    SelectAll();
    ReDraw();
    EnableImageMenus(false);
    return true;
}

bool OpenScanner() {
    const bool hidden = TWAIN_HideInterface();
    TWAIN_SetHideInterface(true);
    TWAIN_AcquireImages(NoWindow, 0);
    TWAIN_SetHideInterface(hidden);
    PictureHolder holder;
    if (TakeScannedImage(holder)) return true;
    TheServices().messages->ShowMessage("No image arrived from the scanner.");
    return false;
}

}  // namespace quorvane
