/*
 * Holds the document's shared state and the operations every command uses on it. Open and save
 * choose a codec by a substring of the upper-cased path, replace or write ImageBitmap, select all,
 * repaint through the registered DocumentView and enable menus. Menu states are mirrored in a
 * local array, so they can be queried with or without a view. Commands copy the selection into
 * WorkBitmap, change it and draw it back. UpdateUndo before a command and CancelCommand after a
 * cancelled one rotate three bitmaps by swapping.
 */
#include "app/document.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/bmp.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "platform/services.h"

namespace quorvane {

Bitmap ImageBitmap;
Bitmap WorkBitmap;
Bitmap UndoBitmap;
Bitmap ZoomBitmap;
TRect Selection;
std::string CurrentFileName;

namespace {

// Null before the main window exists or when no view is registered. Each use checks for it.
DocumentView* View = nullptr;

// What the last UpdateUndo replaced, so that CancelCommand can put it back.
// Its picture's storage serves the next snapshot.
struct ReplacedUndo {
    Bitmap snapshot;
    bool undoEnabled = false;
    TRect selection;
};
ReplacedUndo Replaced;
// Indexed by DocumentMenu's value, one entry for each of its eight items.
std::array<bool, 8> MenuEnabled{};

enum class ImageKind { Bmp, Jpeg, Other };

// The match is anywhere in the path, with BMP tested first: "a.jpg.bmp" is a BMP, and "photo.jpeg"
// is Other because ".JPEG" does not contain ".JPG".
ImageKind KindOf(const std::string& path) {
    const std::string upper = UpperCase(path);
    if (upper.find(".BMP") != std::string::npos) return ImageKind::Bmp;
    if (upper.find(".JPG") != std::string::npos) return ImageKind::Jpeg;
    return ImageKind::Other;
}

}  // namespace

void SetDocumentView(DocumentView* view) { View = view; }

void ResetDocument() {
    ImageBitmap = Bitmap();
    WorkBitmap = Bitmap();
    UndoBitmap = Bitmap();
    Replaced = ReplacedUndo{};
    // The loupe's sample gets its fixed 80 x 60 size here rather than staying empty.
    ZoomBitmap = Bitmap(80, 60);
    Selection = TRect{};
    CurrentFileName.clear();
    // Goes through SetMenuEnabled so a registered view disables its menu items too.
    for (std::size_t i = 0; i < MenuEnabled.size(); ++i) SetMenuEnabled(static_cast<DocumentMenu>(i), false);
}

void SetMenuEnabled(DocumentMenu item, bool enabled) {
    MenuEnabled[static_cast<std::size_t>(item)] = enabled;
    if (View != nullptr) View->MenuEnabledChanged(item, enabled);
}

bool IsMenuEnabled(DocumentMenu item) { return MenuEnabled[static_cast<std::size_t>(item)]; }

void EnableImageMenus(bool includingSave) {
    SetMenuEnabled(DocumentMenu::SaveasMenu, true);
    if (includingSave) SetMenuEnabled(DocumentMenu::SaveMenu, true);
    SetMenuEnabled(DocumentMenu::PrintMenu, true);
    SetMenuEnabled(DocumentMenu::FiltersMenu, true);
    SetMenuEnabled(DocumentMenu::DeformMenu, true);
    SetMenuEnabled(DocumentMenu::CopyMenu, true);
    SetMenuEnabled(DocumentMenu::SelectallMenu, true);
}

void SelectAllIfEmpty() {
    if (!IsSelectionEmpty()) return;
    TheServices().messages->ShowMessage("Nothing selected.\r\nSelecting all.");
    SelectAll();
}

// Computed in 64 bits so extreme corners cannot overflow: Left 10, Right 19 gives 10, while Left
// INT32_MIN, Right INT32_MAX gives 2^32.
std::int64_t WidthOf(const TRect& rect) { return std::int64_t{rect.Right} - rect.Left + 1; }
std::int64_t HeightOf(const TRect& rect) { return std::int64_t{rect.Bottom} - rect.Top + 1; }
std::int64_t SelectionWidth() { return WidthOf(Selection); }
std::int64_t SelectionHeight() { return HeightOf(Selection); }

TRect Normalised(TRect rect) {
    if (rect.Right < rect.Left) std::swap(rect.Left, rect.Right);
    if (rect.Bottom < rect.Top) std::swap(rect.Top, rect.Bottom);
    return rect;
}

void NormaliseSelection() { Selection = Normalised(Selection); }

void ReDraw() {
    NormaliseSelection();
    if (View != nullptr) View->ReDraw();
}

void SelectAll() { Selection = TRect{0, 0, ImageBitmap.Width() - 1, ImageBitmap.Height() - 1}; }

bool IsSelectionEmpty() {
    const std::int64_t width = SelectionWidth();
    const std::int64_t height = SelectionHeight();
    // A width or height of 1 or less counts as empty, so a click without a drag (Left equal to
    // Right, width 1) selects nothing.
    return width <= 1 || height <= 1;
}

void SizeWorkToSelection() {
    const std::int64_t width = SelectionWidth();
    const std::int64_t height = SelectionHeight();
    // The size is checked while still 64-bit, before the narrowing casts.
    Bitmap::CheckSize(width, height);
    WorkBitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
}

void CopySelectionToWork() {
    SizeWorkToSelection();
    const bool inside = Selection.Left >= 0 && Selection.Top >= 0 && Selection.Right < ImageBitmap.Width() &&
                        Selection.Bottom < ImageBitmap.Height();
    // Only a selection reaching past the image needs the fill; inside the image the draw below
    // covers every work pixel.
    if (!inside) WorkBitmap.Fill(OutsideImageColour);
    // Drawing at the negated corner puts the selection's top-left pixel at (0, 0): with Left 5,
    // Top 3, image pixel (5, 3) lands at (0, 0).
    WorkBitmap.Draw(ImageBitmap, -Selection.Left, -Selection.Top);
}

// The inverse offset of CopySelectionToWork.
void WriteWorkToSelection() { ImageBitmap.Draw(WorkBitmap, Selection.Left, Selection.Top); }

bool OpenFile(const std::string& path) {
    switch (KindOf(path)) {
        case ImageKind::Bmp: ImageBitmap = ReadBmpFile(path); break;
        case ImageKind::Jpeg: ImageBitmap = ReadJpegFile(path); break;
        case ImageKind::Other: TheServices().messages->ShowMessage("You must specify a BMP or JPG file."); return false;
    }
    // Reached only after the reader returned, so any new image starts fully selected.
    SelectAll();
    ReDraw();
    EnableImageMenus(true);
    return true;
}

bool OpenNamedFile(const std::string& path) {
    // The name is set first so the repaint inside OpenFile shows it in the caption. Only Error
    // restores the old name.
    std::string previous = std::exchange(CurrentFileName, path);
    try {
        return OpenFile(CurrentFileName);
    } catch (const Error&) {
        CurrentFileName = std::move(previous);
        throw;
    }
}

bool IsBmpFileName(const std::string& path) { return KindOf(path) == ImageKind::Bmp; }

bool SaveImageFile(const std::string& path) {
    switch (KindOf(path)) {
        case ImageKind::Bmp: WriteBmpFile(ImageBitmap, path); break;
        case ImageKind::Jpeg: WriteJpegFile(ImageBitmap, path); break;
        case ImageKind::Other:
            TheServices().messages->ShowMessage("You must specify a .BMP or .JPG file.\r\nexample: MyPic.bmp");
            return false;
    }
    ReDraw();
    SetMenuEnabled(DocumentMenu::SaveMenu, true);
    return true;
}

void UpdateUndo() {
    // Reuses the storage of the snapshot before last. If Assign throws, swapping back leaves both
    // snapshots as they were.
    std::swap(UndoBitmap, Replaced.snapshot);
    try {
        UndoBitmap.Assign(ImageBitmap);
    } catch (...) {
        std::swap(UndoBitmap, Replaced.snapshot);
        throw;
    }
    // Undo's state is read before it is enabled, so a command cancelled right after an open
    // disables Undo again.
    Replaced.undoEnabled = IsMenuEnabled(DocumentMenu::UndoMenu);
    Replaced.selection = Selection;
    SetMenuEnabled(DocumentMenu::UndoMenu, true);
}

void CancelCommand() {
    // Order matters: the image first gets back the command's snapshot, then the older snapshot
    // returns to UndoBitmap. The changed image ends in the kept slot, whose storage the next
    // UpdateUndo reuses.
    std::swap(ImageBitmap, UndoBitmap);
    std::swap(UndoBitmap, Replaced.snapshot);
    Selection = Replaced.selection;
    SetMenuEnabled(DocumentMenu::UndoMenu, Replaced.undoEnabled);
}

void RestoreUndo() {
    // Copies rather than swaps, so UndoBitmap keeps the snapshot; disabling Undo lets each
    // snapshot be restored once.
    ImageBitmap.Assign(UndoBitmap);
    SetMenuEnabled(DocumentMenu::UndoMenu, false);
    SelectAll();
    ReDraw();
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace quorvane
