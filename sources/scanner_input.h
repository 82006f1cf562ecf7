// Scanned images into the document: the first image of an acquisition made
// the document, for the Scan command and for the batch tool, whose INPUT may
// be the scanner (one page from the default TWAIN source, its window hidden).
#pragma once

#include "sources/multitwain_dib.h"

namespace quorvane {

// Makes the first image of the acquisition just run the document: an undo
// snapshot, the image drawn into the holder's picture and copied into
// ImageBitmap, the whole image selected, a repaint, and the image menus but
// Save enabled. Every image of the batch is released, also when the first is
// not a readable DIB; its Error is passed on after the snapshot, the
// document as it was. False, changing nothing, when no image arrived.
bool TakeScannedImage(PictureHolder& holder);

// The INPUT that names the scanner.
inline constexpr const char* ScannerInput = "scanner:";

// Makes the first image of one acquisition the document, as TakeScannedImage
// does. False when no image arrived, after the layer's messages and one of
// its own.
bool OpenScanner();

}  // namespace quorvane
