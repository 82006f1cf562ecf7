/*
 * Runs the loupe and its window. FormMouseMove turns the pointer's image pixel into client
 * coordinates and copies the 80 x 60 block of the main client buffer around it into ZoomBitmap. It
 * then draws that block doubled into the zoom window's buffer and schedules a repaint.
 * ZoomMenuClick toggles the window and the menu check mark together, and a close request from the
 * window manager goes through the same toggle.
 */
#include "app/zoom_form.h"

#include <QAction>
#include <QCloseEvent>
#include <algorithm>
#include <cstring>

#include "app/document.h"
#include "app/main_form.h"
#include "platform/services.h"

namespace quorvane {

TZoomForm* ZoomForm = nullptr;

namespace {

constexpr int SampleWidth = 80;
constexpr int SampleHeight = 60;
// Where the pointer's pixel lands in the sample.
constexpr int PointerColumn = 39;
constexpr int PointerRow = 29;
// What the sample holds where the block reaches past the client area.
constexpr TColor OutsideClientColour = RGB(0, 0, 0);

// Copies the 80 x 60 block of `screen` whose pixel (39, 29) is (x, y) into ZoomBitmap.
void SampleScreen(const QImage& screen, int x, int y) {
    ZoomBitmap.SetSize(SampleWidth, SampleHeight);
    // Filling first leaves black every sample pixel that the loops below do not reach.
    ZoomBitmap.Fill(OutsideClientColour);
    const int left = x - PointerColumn;
    const int top = y - PointerRow;
    // With x = 10, left is -29, so columns 0 to 28 stay black; with a screen 100 wide and x = 90,
    // left is 51 and endColumn is min(80, 49) = 49.
    const int firstColumn = std::max(0, -left);
    const int endColumn = std::min(SampleWidth, screen.width() - left);
    for (int row = std::max(0, -top); row < std::min(SampleHeight, screen.height() - top); ++row) {
        // The screen buffer is read as 32 bits per pixel.
        const auto* from = reinterpret_cast<const QRgb*>(screen.constScanLine(top + row));
        std::uint8_t* to = ZoomBitmap.ScanLine(row);
        for (int column = firstColumn; column < endColumn; ++column) {
            const QRgb pixel = from[left + column];
            // ZoomBitmap rows hold 3 bytes per pixel in blue, green, red order.
            to[3 * column] = static_cast<std::uint8_t>(qBlue(pixel));
            to[3 * column + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            to[3 * column + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
}

// Draws ZoomBitmap at the top-left of `area`, each pixel as a block of 2 x 2
// logical units (`ratio` device pixels each); what falls beyond the area is
// dropped.
void ShowDoubled(QImage& area, qreal ratio) {
    // At ratio 1, the 80 x 60 sample doubles to 160 x 120, but the area is 157 x 117, so the last
    // columns and rows are cut. At ratio 1.5 the block is 3 device pixels, so y = 7 reads row 2.
    const qreal block = 2 * ratio;
    for (int y = 0; y < area.height(); ++y) {
        const int row = static_cast<int>(y / block);
        if (row >= SampleHeight) break;
        const std::uint8_t* from = ZoomBitmap.ScanLine(row);
        auto* to = reinterpret_cast<QRgb*>(area.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const int column = static_cast<int>(x / block);
            if (column >= SampleWidth) break;
            const std::uint8_t* pixel = from + 3 * column;
            // qRgb swaps the bytes back to red, green, blue and sets full alpha.
            to[x] = qRgb(pixel[2], pixel[1], pixel[0]);
        }
    }
}

}  // namespace

TZoomForm::TZoomForm(QWidget* parent) : QWidget(parent), canvas_(new Canvas(this)) {
    setObjectName("ZoomForm");
    setWindowTitle("Zoom");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette black = canvas_->palette();
    black.setColor(QPalette::Window, Qt::black);
    canvas_->setPalette(black);
    // The canvas and the window get the same fixed size, so the canvas fills the whole window.
    canvas_->SetClientSize(ClientWidth, ClientHeight);
    setFixedSize(ClientWidth, ClientHeight);
    move(574, 110);
}

void TZoomForm::closeEvent(QCloseEvent* event) {
    // The close is ignored so the window is only hidden. The toggle runs only while the window is
    // visible, because on a hidden window it would show it.
    event->ignore();
    if (MainForm != nullptr && isVisible()) RunGuarded([this] { MainForm->ZoomMenuClick(this); });
}

void TMainForm::ZoomMenuClick(QObject*) {
    if (ZoomForm == nullptr) return;
    // Reading isHidden before setVisible makes the call a toggle, and the check mark follows the
    // new state.
    const bool show = ZoomForm->isHidden();
    ZoomForm->setVisible(show);
    MenuItem("ZoomMenu")->setChecked(show);
}

void TMainForm::FormMouseMove(int x, int y) {
    if (ZoomForm == nullptr) return;
    // Sampling reads the client buffer, which holds what the screen shows, so the image pixel is
    // turned into client coordinates first.
    const QPoint pointer = View()->ToClient({x, y});
    SampleScreen(ClientArea()->Buffer(), pointer.x(), pointer.y());
    ShowDoubled(ZoomForm->ClientArea()->Buffer(), ZoomForm->ClientArea()->Ratio());
    // Drawing into the buffer does not show by itself; update schedules the canvas to paint.
    ZoomForm->ClientArea()->update();
}

}  // namespace quorvane
