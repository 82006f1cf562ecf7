/*
 * Builds the retouch window from placed Qt widgets and routes its events. The constructor lays out
 * the tool box, the colour pages, OK and Cancel, and the scrolling picture panel, then sizes the
 * window to the picture. Mouse events from the panel arrive as picture pixels and set Painting or
 * Picking, which later moves read. Each dab edits picture_ in place and repaints only the square
 * it could have touched. The RGB scroll bars, the colour grid and the eyedropper all write the one
 * colour kept in channels_. OK and Cancel both delete the exchange file and put the main window
 * where this one stands.
 */
#include "retouch/retouch_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "app/exchange_file.h"
#include "app/main_form.h"
#include "platform/bmp.h"
#include "platform/qt/canvas.h"
#include "platform/qt/colour_grid.h"
#include "platform/qt/form_controls.h"
#include "platform/qt/image_conversion.h"
#include "platform/qt/picture_view.h"
#include "platform/qt/scroll_bar.h"
#include "platform/qt/work_area.h"
#include "platform/services.h"
#include "retouch/window_size.h"

namespace quorvane {

TRetouchForm* RetouchForm = nullptr;

namespace {

using Handler = void (TRetouchForm::*)(QObject*);

// The panel's top-left corner, just right of the control group that spans x 8 to 121.
const QPoint PanelPlace(128, 16);

// The label is sized to its caption before it is placed, so the rectangle fits the text exactly.
QLabel* AddLabel(QWidget* parent, const char* name, const char* caption, QPoint place) {
    auto* label = new QLabel(caption, parent);
    label->adjustSize();
    return Place(label, name, QRect(place, label->size()));
}

// A tool's 32 x 32 picture, drawn from our SVG.
QLabel* AddToolIcon(QWidget* parent, const char* name, const char* picture, int top, const char* hint) {
    // Starting transparent keeps the label's background showing around the drawn shape.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QString(":/retouch/%1.svg").arg(picture));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter is ended before the pixmap is handed to the label, so the drawing is complete.
    painter.end();
    auto* icon = Place(new QLabel(parent), name, QRect(8, top, 33, 33), hint);
    icon->setPixmap(pixmap);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return icon;
}

QRadioButton* AddToolButton(QWidget* parent, const char* name, const char* caption, int top, const char* hint) {
    // Radio buttons sharing one parent are exclusive in Qt, so only one of the three tools is
    // checked at a time.
    auto* button = Place(new QRadioButton(caption, parent), name, QRect(40, top, 57, 17), hint);
    button->setFont(CondensedFont(9));
    return button;
}

// The large step is 10; without a handler the bar is only read when needed, as Size and Opacity
// are at each dab.
TScrollBar* AddScrollBar(TRetouchForm* form, QWidget* parent, const char* name, const QRect& place, int min, int max,
                         int position, const char* hint, Handler handler = nullptr) {
    auto* scrollBar = Place(new TScrollBar(parent), name, place, hint);
    scrollBar->SetMax(max);
    scrollBar->SetMin(min);
    scrollBar->SetPosition(position);
    scrollBar->SetLargeChange(10);
    // The lambda keeps the form and the member pointer and calls that member on the form with the
    // sender.
    if (handler != nullptr) scrollBar->OnChange = [form, handler](QObject* sender) { (form->*handler)(sender); };
    return scrollBar;
}

QPushButton* AddButton(TRetouchForm* form, QWidget* parent, const char* name, const char* caption, const QRect& place,
                       const char* hint, Handler handler) {
    auto* button = Place(new QPushButton(caption, parent), name, place, hint);
    OnClick(button, form, handler);
    return button;
}

// The room the work area leaves for the window's inside. The window opens
// where the main window is and as it is framed, so the main window's frame
// counts before this window has been shown.
QSize ClientRoomOf(const QWidget* window) {
    return ClientRoom(MainForm != nullptr ? static_cast<const QWidget*>(MainForm) : window);
}

}  // namespace

TRetouchForm::TRetouchForm(QWidget* parent) : QWidget(parent) {
    setObjectName("RetouchForm");
    setWindowTitle("Quorvane - retouch window");
    // Only the title and minimise controls are asked for; the fixed size itself comes from
    // setFixedSize in FitToPicture.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    BuildToolControls();
    BuildColourPages();
    OKButton = AddButton(this, this, "OKButton", "&OK", QRect(30, 392, 75, 25), "OK", &TRetouchForm::OKButtonClick);
    CancelButton = AddButton(this, this, "CancelButton", "&Cancel", QRect(30, 424, 75, 25), "Cancel",
                             &TRetouchForm::CancelButtonClick);
    // The panel must exist before FitToPicture, which sizes it; at this point picture_ is still
    // empty.
    BuildImagePanel();
    FitToPicture();
    FormCreate(this);
}

void TRetouchForm::BuildToolControls() {
    GroupBox1 = Place(new QGroupBox("Retouch control", this), "GroupBox1", QRect(8, 8, 113, 233));
    Image4 = AddToolIcon(GroupBox1, "Image4", "eyedropper", 16, "Eyedropper");
    Label6 = Place(new QLabel("Right mouse button", GroupBox1), "Label6", QRect(40, 16, 62, 26));
    Label6->setWordWrap(true);
    Label6->setFont(CondensedFont(10));
    Image1 = AddToolIcon(GroupBox1, "Image1", "airbrush", 48, "Airbrush");
    AirBrushRadioButton = AddToolButton(GroupBox1, "AirBrushRadioButton", "&Airbrush", 56, "Airbrush tool");
    AirBrushRadioButton->setChecked(true);
    Image2 = AddToolIcon(GroupBox1, "Image2", "lighten", 80, "Lighten");
    LightenRadioButton = AddToolButton(GroupBox1, "LightenRadioButton", "&Lighten", 88, "Lighten tool");
    Image3 = AddToolIcon(GroupBox1, "Image3", "darken", 112, "Darken");
    DarkenRadioButton = AddToolButton(GroupBox1, "DarkenRadioButton", "&Darken", 120, "Darken tool");
    Label4 = AddLabel(GroupBox1, "Label4", "Size", QPoint(40, 144));
    // Size runs 1 to 20 and starts at 10; it is the half-width of the square a dab repaints.
    SizeScrollBar = AddScrollBar(this, GroupBox1, "SizeScrollBar", QRect(24, 164, 65, 13), 1, 20, 10, "Size of tool");
    Label7 = AddLabel(GroupBox1, "Label7", "Opacity", QPoint(32, 192));
    // Lighten adds this position and darken subtracts it, so 10 gives +10 or -10.
    OpacityScrollBar =
        AddScrollBar(this, GroupBox1, "OpacityScrollBar", QRect(24, 212, 65, 13), 1, 20, 10, "Opacity of airbrush");
}

void TRetouchForm::BuildColourPages() {
    PageControl = Place(new QTabWidget(this), "PageControl", QRect(8, 248, 113, 137));
    PageControl->tabBar()->setFont(CondensedFont(11));
    // The page has no parent yet; addTab gives it the tab widget as parent.
    RGB_page = new QWidget;
    RGB_page->setObjectName("RGB_page");
    PageControl->addTab(RGB_page, "R&GB");
    ColorShape = Place(new QFrame(RGB_page), "ColorShape", QRect(24, 8, 41, 41), "Current color");
    ColorShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    ColorShape->setAutoFillBackground(true);
    // Black matches the three channel bars, which start at 0.
    FillShape(ColorShape, RGB(0, 0, 0));
    Label1 = AddLabel(RGB_page, "Label1", "R:", QPoint(0, 56));
    Label2 = AddLabel(RGB_page, "Label2", "G:", QPoint(0, 72));
    Label3 = AddLabel(RGB_page, "Label3", "B:", QPoint(0, 88));
    RScrollBar = AddScrollBar(this, RGB_page, "RScrollBar", QRect(16, 56, 57, 13), 0, 255, 0, "Red channel",
                              &TRetouchForm::RScrollBarChange);
    GScrollBar = AddScrollBar(this, RGB_page, "GScrollBar", QRect(16, 72, 57, 13), 0, 255, 0, "Green channel",
                              &TRetouchForm::GScrollBarChange);
    BScrollBar = AddScrollBar(this, RGB_page, "BScrollBar", QRect(16, 88, 57, 13), 0, 255, 0, "Blue channel",
                              &TRetouchForm::BScrollBarChange);
    RLabel = Place(new QLabel("0", RGB_page), "RLabel", QRect(80, 56, 24, 13));
    GLabel = Place(new QLabel("0", RGB_page), "GLabel", QRect(80, 72, 24, 13));
    BLabel = Place(new QLabel("0", RGB_page), "BLabel", QRect(80, 88, 24, 13));
    // The order is shape, R, G, B bars, then R, G, B labels; the channel indexes 0 to 2 passed to
    // Show refer to this order.
    channels_ = {ColorShape, RScrollBar, GScrollBar, BScrollBar, RLabel, GLabel, BLabel};
    Standard_page = new QWidget;
    Standard_page->setObjectName("Standard_page");
    PageControl->addTab(Standard_page, "&Pallette");
    ColorGrid = Place(new TColorGrid(Standard_page), "ColorGrid", QRect(13, 9, 76, 80));
    ColorGrid->OnChange = [this](QObject* sender) { ColorGridChange(sender); };
    PageControl->setCurrentWidget(RGB_page);
}

void TRetouchForm::BuildImagePanel() {
    // Placed with no size; FitToPicture gives the panel its size.
    ImagePanel = Place(new PictureView(this, ImagePanelMargin), "ImagePanel", QRect(PanelPlace, QSize(0, 0)));
    ImagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Image = ImagePanel->Client();
    Image->setObjectName("Image");
    Image->setCursor(Qt::CrossCursor);
    // Every mouse handler runs inside RunGuarded and receives picture pixel coordinates from the
    // panel.
    ImagePanel->onMouseDown = [this](Qt::MouseButton button, QPoint pixel) {
        RunGuarded([&] { ImageMouseDown(button, pixel.x(), pixel.y()); });
    };
    ImagePanel->onMouseMove = [this](QPoint pixel) { RunGuarded([&] { ImageMouseMove(pixel.x(), pixel.y()); }); };
    ImagePanel->onMouseUp = [this](Qt::MouseButton button, QPoint) { RunGuarded([&] { ImageMouseUp(button); }); };
    // Scrolling exposes a new part of the picture, so the whole visible part is drawn again.
    ImagePanel->onScroll = [this] { ShowPicture(ImagePanel->VisiblePart()); };
    // Arrows and pages move the picture from the start, not the tool buttons.
    ImagePanel->setFocus();
    ReloadButton = AddButton(this, ImagePanel, "ReloadButton", "&Reload", QRect(8, 8, 41, 17),
                             "Reload the original image", &TRetouchForm::ReloadButtonClick);
    // Raising keeps the button above the picture canvas that shares the panel.
    ReloadButton->raise();
}

void TRetouchForm::FormCreate(QObject*) {
    Painting = false;
    Picking = false;
}

// Fitting comes before drawing, so VisiblePart already reflects the new panel size.
void TRetouchForm::Load(const std::string& fileName) {
    picture_ = ReadBmpFile(fileName);
    FitToPicture();
    ShowPicture(ImagePanel->VisiblePart());
}

// While the window fits the work area the panel is the picture's size plus
// its margins; otherwise the panel takes the room left beside the controls
// and scrolls.
void TRetouchForm::FitToPicture() {
    // The controls and margins are taken from the room, but the panel's two margins are added
    // back, giving the room for the panel itself: a room of 1024 x 700 leaves 880 x 668.
    const QSize room = ClientRoomOf(this) -
                       QSize(RetouchControlsWidth - 2 * ImagePanelMargin, RetouchMarginsHeight - 2 * ImagePanelMargin);
    ImagePanel->Fit(QSize(picture_.Width(), picture_.Height()), room);
    // The panel without its margins, which is smaller than the picture when it scrolls; a panel of
    // 616 x 416 shows 600 x 400, so the client is 760 x 453 because 400 is under 417.
    const Extent shown{ImagePanel->width() - 2 * ImagePanelMargin, ImagePanel->height() - 2 * ImagePanelMargin};
    const Extent client = RetouchClientSize(shown);
    setFixedSize(client.width, client.height);
}

void TRetouchForm::ImageMouseDown(Qt::MouseButton button, int x, int y) {
    // The press itself already dabs or picks, so a click without a move still counts.
    if (button == Qt::LeftButton) {
        Painting = true;
        ApplyTool(x, y);
    } else {
        Picking = true;
        PickColor(x, y);
    }
}

// While the left button is held the picture gets every movement, also off
// it; picking takes colours from the picture alone.
void TRetouchForm::ImageMouseMove(int x, int y) {
    // With the left and another button held together, both painting and picking happen on the same
    // move.
    if (Painting) ApplyTool(x, y);
    if (Picking && ImagePanel->VisiblePart().contains(x, y)) PickColor(x, y);
}

void TRetouchForm::ImageMouseUp(Qt::MouseButton button) {
    // A release of any button other than the left one ends picking.
    if (button == Qt::LeftButton)
        Painting = false;
    else
        Picking = false;
}

void TRetouchForm::ApplyTool(int x, int y) {
    // Exactly one radio button is checked, so one branch runs; Lighten and Darken differ only in
    // the sign of the opacity.
    if (AirBrushRadioButton->isChecked())
        AirbrushDab(x, y);
    else if (LightenRadioButton->isChecked())
        ShadeDab(x, y, OpacityScrollBar->Position());
    else if (DarkenRadioButton->isChecked())
        ShadeDab(x, y, -OpacityScrollBar->Position());
}

BrushSettings TRetouchForm::ToolSettings() const {
    // strengthMaximum comes from the opacity bar's upper bound, 20.
    return {.colour = CurrentColour(),
            .size = SizeScrollBar->Position(),
            .strength = OpacityScrollBar->Position(),
            .strengthMaximum = OpacityScrollBar->Max()};
}

TColor TRetouchForm::CurrentColour() const { return channels_.Colour(); }

void TRetouchForm::AirbrushDab(int x, int y) {
    // The qualified name calls the free brush function; the unqualified name would call this
    // member again.
    quorvane::AirbrushDab(picture_, ToolSettings(), x, y);
    ShowSpot(x, y);
}

void TRetouchForm::ShadeDab(int x, int y, int amount) {
    // Shading uses only the size and amount; the current colour plays no part.
    quorvane::ShadeDab(picture_, SizeScrollBar->Position(), x, y, amount);
    ShowSpot(x, y);
}

void TRetouchForm::PickColor(int x, int y) { channels_.SetColour(quorvane::PickColor(picture_, x, y)); }

void TRetouchForm::ShowPicture(QRect part) {
    // Only the overlap of the requested part and the visible part is drawn; a spot wholly scrolled
    // away draws nothing.
    const QRect shown = part & ImagePanel->VisiblePart();
    if (shown.isEmpty()) return;
    QPainter painter(&Image->Buffer());
    // Source mode replaces the buffer's pixels instead of blending the picture over what was drawn
    // before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Converts the picture coordinate of the part to its place on the canvas, which depends on the
    // scroll position.
    const QPoint place = ImagePanel->ToClient(shown.topLeft());
    painter.drawImage(place, WrapBitmap(picture_), shown);
    painter.end();
    // Only the rectangle just drawn is pushed to the screen.
    Image->UpdatePixels(QRect(place, shown.size()));
}

// Shows the square a dab may have changed.
void TRetouchForm::ShowSpot(int x, int y) {
    const int size = SizeScrollBar->Position();
    // With size 10, a dab at (50, 50) repaints 21 x 21 pixels from (40, 40).
    ShowPicture(QRect(x - size, y - size, 2 * size + 1, 2 * size + 1));
}

// Each bar redraws its own channel, index 0 to 2 in the order channels_ was given.
void TRetouchForm::RScrollBarChange(QObject*) { channels_.Show(0); }
void TRetouchForm::GScrollBarChange(QObject*) { channels_.Show(1); }
void TRetouchForm::BScrollBarChange(QObject*) { channels_.Show(2); }
void TRetouchForm::ColorGridChange(QObject*) { channels_.SetColour(ColorGrid->ForegroundColor()); }

void TRetouchForm::OKButtonClick(QObject*) {
    // The file must be written before the main window opens it, and deleted only after that.
    const std::string exchangeFile = ExchangeFileName();
    WriteBmpFile(picture_, exchangeFile);
    MainForm->OpenFile(exchangeFile);
    DeleteExchangeFile();
    MainForm->move(pos());
    hide();
    MainForm->show();
}

void TRetouchForm::CancelButtonClick(QObject*) {
    // The picture is left as it is, so the edits are still there if the window is shown again.
    MainForm->move(pos());
    DeleteExchangeFile();
    hide();
    MainForm->show();
}

// Reads the exchange file again and drops every dab made since it was loaded.
void TRetouchForm::ReloadButtonClick(QObject*) { Load(ExchangeFileName()); }

void TRetouchForm::closeEvent(QCloseEvent* event) { CloseActsAs(event, this, &TRetouchForm::CancelButtonClick); }

}  // namespace quorvane
