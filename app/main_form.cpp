#include "app/main_form.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <filesystem>

#include "app/long_work.h"
#include "platform/qt/image_conversion.h"
#include "platform/qt/work_area.h"
#include "platform/services.h"

namespace quorvane {

TMainForm* MainForm = nullptr;

namespace {

constexpr int MinimumClientWidth = 260;
const QColor FormGrey(128, 128, 128);

}  // namespace

const char* MenuItemName(DocumentMenu item) {
    switch (item) {
        case DocumentMenu::SaveasMenu: return "SaveasMenu";
        case DocumentMenu::SaveMenu: return "SaveMenu";
        case DocumentMenu::PrintMenu: return "PrintMenu";
        case DocumentMenu::FiltersMenu: return "FiltersMenu";
        case DocumentMenu::DeformMenu: return "DeformMenu";
        case DocumentMenu::CopyMenu: return "CopyMenu";
        case DocumentMenu::SelectallMenu: return "SelectallMenu";
        case DocumentMenu::UndoMenu: return "UndoMenu";
    }
    return "";
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), view_(new PictureView(this)) {
    setObjectName("MainForm");
    setWindowTitle(ApplicationTitle);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setCentralWidget(view_);
    // The window is exactly as large as its menu bar and client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Narrower menu bar items, so the six menus fit in the narrowest window.
    menuBar()->setStyleSheet("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 5px; }");
    ClientArea()->setCursor(Qt::CrossCursor);
    QPalette grey = ClientArea()->palette();
    grey.setColor(QPalette::Window, FormGrey);
    ClientArea()->setPalette(grey);
    view_->onMouseDown = [this](Qt::MouseButton button, QPoint pixel) {
        RunGuarded([&] { FormMouseDown(button, pixel.x(), pixel.y()); });
    };
    view_->onMouseUp = [this](Qt::MouseButton button, QPoint pixel) {
        RunGuarded([&] { FormMouseUp(button, pixel.x(), pixel.y()); });
    };
    view_->onMouseMove = [this](QPoint pixel) { RunGuarded([&] { FormMouseMove(pixel.x(), pixel.y()); }); };
    view_->onScroll = [this] {
        RunGuarded([this] {
            DrawClientArea();
            // The loupe shows what now lies under the pointer.
            if (ClientArea()->underMouse()) {
                const QPoint pixel = view_->PointerPixel();
                FormMouseMove(pixel.x(), pixel.y());
            }
        });
    };
    view_->setFocus();
    BuildMainMenu();
    MenuItem("ZoomMenu")->setCheckable(true);
    MenuItem("WebcameraMenu")->setCheckable(true);
    MainForm = this;
    SetDocumentView(this);
}

TMainForm::~TMainForm() {
    if (MainForm == this) {
        MainForm = nullptr;
        SetDocumentView(nullptr);
    }
}

void TMainForm::FormCreate(const std::vector<std::string>& arguments) {
    setAcceptDrops(true);
    ResetDocument();
    bool drawn = false;  // an opened file has drawn itself
    RunGuarded([&] {
        const std::string argument = arguments.size() > 1 ? arguments[1] : std::string();
        std::error_code error;  // the name's bytes as they are: no text decoding
        if (!argument.empty() && std::filesystem::exists(argument, error)) {
            drawn = OpenNamedFile(argument);
        } else if (!argument.empty()) {
            TheServices().messages->ShowMessage(argument + " does not exist.");
        }
    });
    if (!drawn) ReDraw();
}

void TMainForm::OpenFile(const std::string& path) { quorvane::OpenFile(path); }

// While a command's work runs the document is the work's: the command's own
// repaint, or the error box's closing, shows its result.
void TMainForm::FormPaint(QObject*) {
    if (!LongWorkRunning()) ReDraw();
}

void TMainForm::Invalidate() {
    if (paintPending_) return;
    paintPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintPending_ = false;
            RunGuarded([this] { FormPaint(this); });
        },
        Qt::QueuedConnection);
}

void TMainForm::MenuEnabledChanged(DocumentMenu item, bool enabled) {
    MenuItem(MenuItemName(item))->setEnabled(enabled);
}

// Fits the client area to the image (at least 260 wide, at most what the
// work area leaves), then draws the image, the grey band beside a narrow
// image, the selection frame and the selection's size, and sets the caption.
// The frame and the texts exist only on the screen.
void TMainForm::ReDraw() {
    NormaliseSelection();
    FitClientArea();
    setWindowTitle(CurrentFileName.empty()
                       ? QString(ApplicationTitle)
                       : QString("%1 - %2").arg(ApplicationTitle, QString::fromStdString(CurrentFileName)));
    DrawClientArea();
}

QSize TMainForm::ClientAreaRoom() const { return ClientRoom(this) - QSize(0, menuBar()->sizeHint().height()); }

// A window that changed its size is brought back on the work area where it
// reaches past it; one the user moved off it stays where it is otherwise.
void TMainForm::FitClientArea() {
    fittedRoom_ = ClientAreaRoom();
    view_->Fit(QSize(ImageBitmap.Width(), ImageBitmap.Height()), fittedRoom_, MinimumClientWidth);
    if (!isVisible()) return;
    const QSize before = size();
    layout()->activate();
    if (size() != before) KeepOnWorkArea(this);
}

void TMainForm::FitWhenTheRoomChanged() {
    if (!isVisible() || ClientAreaRoom() == fittedRoom_) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ClientAreaRoom() == fittedRoom_) return;
            RunGuarded([this] {
                FitClientArea();
                DrawClientArea();
            });
        },
        Qt::QueuedConnection);
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FitWhenTheRoomChanged();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitWhenTheRoomChanged();
}

void TMainForm::DrawClientArea() {
    Canvas* client = ClientArea();
    QImage& buffer = client->Buffer();
    if (buffer.isNull()) return;  // no image: the client area has no height
    const QPoint origin = view_->Origin();
    DrawBitmapInto(ImageBitmap, buffer, origin);
    QPainter painter(&buffer);
    // Grey where the image does not reach, so each pixel is written once:
    // beside a narrow image, and below it where the area's last logical unit
    // holds more device pixels than the image has left.
    const int imageRight = std::max(0, ImageBitmap.Width() - origin.x());
    const int imageBottom = std::max(0, ImageBitmap.Height() - origin.y());
    if (imageRight < buffer.width())
        painter.fillRect(imageRight, 0, buffer.width() - imageRight, buffer.height(), FormGrey);
    if (imageBottom < buffer.height())
        painter.fillRect(0, imageBottom, std::min(imageRight, buffer.width()), buffer.height() - imageBottom, FormGrey);
    // A repaint while the button is down shows the selection as a release
    // would complete it, and leaves the selection itself alone.
    const TRect frame = Normalised(Selection);
    painter.translate(-origin);
    DrawSelectionFrame(painter, frame);
    if (pressed_) DrawPressMarker(painter);
    // The texts keep their logical places and sizes.
    painter.resetTransform();
    painter.scale(client->Ratio(), client->Ratio());
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    painter.drawText(QRect(10, 10, 0, 0), flags, QString("Selection width: %1").arg(WidthOf(frame)));
    painter.drawText(QRect(10, 25, 0, 0), flags, QString("             height: %1").arg(HeightOf(frame)));
    painter.end();
    client->update();
}

// A 3-pixel black outline under a 1-pixel yellow dotted one, both centred on
// the rectangle through the selection's corner pixels.
void TMainForm::DrawSelectionFrame(QPainter& painter, const TRect& selection) const {
    const QRect outline(QPoint(selection.Left, selection.Top), QPoint(selection.Right, selection.Bottom));
    const QRect frame(outline.topLeft(), QSize(outline.width() - 1, outline.height() - 1));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(frame);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QPen(QColor(255, 255, 0), 1, Qt::DotLine));
    painter.drawRect(frame);
}

// A small white corner at the pressed pixel: 10 pixels right and 10 down.
void TMainForm::DrawPressMarker(QPainter& painter) const {
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(pressed_->x(), pressed_->y(), pressed_->x() + 10, pressed_->y());
    painter.drawLine(pressed_->x(), pressed_->y(), pressed_->x(), pressed_->y() + 10);
}

void TMainForm::FormMouseDown(Qt::MouseButton button, int x, int y) {
    if (button == Qt::LeftButton) {
        Selection.Left = x;
        Selection.Top = y;
        pressed_ = QPoint(x, y);
        QPainter painter(&ClientArea()->Buffer());
        painter.translate(-view_->Origin());
        DrawPressMarker(painter);
        painter.end();
        ClientArea()->update();
    } else if (button == Qt::RightButton || button == Qt::MiddleButton) {
        ZoomMenuClick(this);
    }
    setWindowTitle("Release mouse button to end selection!");
}

void TMainForm::FormMouseUp(Qt::MouseButton button, int x, int y) {
    if (button == Qt::LeftButton) {
        Selection.Right = x;
        Selection.Bottom = y;
        pressed_.reset();
    }
    SelectAllIfEmpty();
    ReDraw();
}

void TMainForm::WMDropFiles(const std::vector<std::string>& paths) {
    RunGuarded([&] {
        for (const std::string& path : paths) OpenFile(path);
    });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    WMDropFiles(paths);
}

}  // namespace quorvane
