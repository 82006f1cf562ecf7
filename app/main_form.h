// The main window: shows the document at its natural size, the selection
// frame and its size texts, carries the main menu, and turns mouse presses
// and releases into a selection. An image larger than the work area of the
// screen scrolls in a window as large as the work area.
#pragma once

#include <QMainWindow>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/document.h"
#include "custom/parser.h"
#include "platform/qt/picture_view.h"
#include "sources/multitwain_dib.h"

class QAction;
class QMenu;

namespace quorvane {

struct CommandRow;

class TMainForm : public QMainWindow, public DocumentView {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The creation handler: document bitmaps, the command-line file, first repaint.
    void FormCreate(const std::vector<std::string>& arguments);

    void ReDraw() override;
    // The paint handler: the window shows the document as it is now.
    void FormPaint(QObject* sender);
    // Runs the paint handler once the program's loop is reached again, as
    // an uncovered window is painted: after a box closes, whatever a
    // command left in the document shows, also after an error.
    void Invalidate();
    void MenuEnabledChanged(DocumentMenu item, bool enabled) override;
    void OpenFile(const std::string& path);

    // A menu item or menu by its name ("SaveMenu", "FiltersMenu").
    QAction* MenuItem(const std::string& name) const;
    // The visible part of the client area, and the view that scrolls it.
    Canvas* ClientArea() const { return view_->Client(); }
    PictureView* View() const { return view_; }

    // The selection gesture; x and y are image pixels.
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void FormMouseUp(Qt::MouseButton button, int x, int y);
    void WMDropFiles(const std::vector<std::string>& paths);

    // File and Edit commands (app/edit_commands.cpp).
    void OpenMenuClick(QObject* sender);
    void SaveasMenuClick(QObject* sender);
    void SaveMenuClick(QObject* sender);
    void ExitMenuClick(QObject* sender);
    void UndoMenuClick(QObject* sender);
    void CopyMenuClick(QObject* sender);
    void PasteMenuClick(QObject* sender);
    void SelectallMenuClick(QObject* sender);
    void AboutMenuClick(QObject* sender);

    // The Filters and Deform menus (filters/commands.cpp). A command of the
    // command table that has primitives runs through RunCommand: the undo
    // snapshot, its primitives, the repaint.
    void RunCommand(const CommandRow& command);
    void StatisticsMenuClick(QObject* sender);
    void FeatherMenuClick(QObject* sender);
    void ResizeMenuClick(QObject* sender);
    // Scales the whole image; no snapshot, no repaint (the resize dialog's OK does those).
    void Resize(std::int32_t width, std::int32_t height);
    void ZoomMenuClick(QObject* sender);
    // The loupe: copies the 80 x 60 block of the client area around the
    // image pixel (x, y) into ZoomBitmap and shows it doubled in the zoom window.
    void FormMouseMove(int x, int y);
    void PrintMenuClick(QObject* sender);
    // Prints the image on one page, 3 x 3 printer dots per pixel, at the top
    // left: portrait for 0, landscape for 1.
    void Print(std::int32_t orientation);

    // Custom filter (custom/)
    void CustomfilterMenuClick(QObject* sender);
    // The pass over the selection with the three expressions; no snapshot, no
    // repaint (the dialog's OK does those).
    void CustomFilter(const std::string& red, const std::string& green, const std::string& blue);
    TMathParser MathParser;

    // Retouch (retouch/)
    void RetouchMenuClick(QObject* sender);

    // Webcam (sources/)
    void WebcameraMenuClick(QObject* sender);

    // Scanner (sources/)
    void ScanMenuClick(QObject* sender);
    // Never shown; the acquired DIB is drawn into its picture.
    PictureHolder ScannedImage;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMainMenu();
    // Sizes the client area for the image within the work area.
    void FitClientArea();
    // Draws the visible part of the image and what the screen shows over it.
    void DrawClientArea();
    void DrawSelectionFrame(QPainter& painter, const TRect& selection) const;
    void DrawPressMarker(QPainter& painter) const;
    // What the work area leaves for the client area below the menu bar.
    QSize ClientAreaRoom() const;
    // Fits the window again once the room it has on the screen changed (the
    // window manager framed or moved it).
    void FitWhenTheRoomChanged();

    PictureView* view_;
    std::map<std::string, QAction*> menuItems_;
    bool paintPending_ = false;
    // The image pixel a left press marked, until its release.
    std::optional<QPoint> pressed_;
    QSize fittedRoom_;
};

extern TMainForm* MainForm;

// The menu item's name for a document menu item.
const char* MenuItemName(DocumentMenu item);

}  // namespace quorvane
