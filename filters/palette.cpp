/*
 * Builds the palette dialog's widgets in code and routes their events to TPaletteForm's handlers,
 * through member pointers or lambdas. The channel scroll bars and the colour grid change
 * channels_, which holds the colour shape, the three bars and their value labels, and ChosenColour
 * reads the colour back from it. OK hides the dialog, runs Feather with that colour and repaints.
 * Cancel and the close button only hide it, so the chosen colour is still there at the next
 * showing.
 */
#include "filters/palette.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "app/document.h"
#include "filters/feather.h"
#include "platform/qt/colour_grid.h"
#include "platform/qt/form_controls.h"
#include "platform/qt/scroll_bar.h"
#include "platform/services.h"

namespace quorvane {

TPaletteForm* PaletteForm = nullptr;

namespace {

using Handler = void (TPaletteForm::*)(QObject*);

QLabel* AddLabel(QWidget* parent, const char* name, const char* caption, const QRect& place) {
    return Place(new QLabel(caption, parent), name, place);
}

// The three bars differ only by their top and handler: each sits at x 72, 57 wide, reaches 255,
// and moves 10 on a large change.
TScrollBar* AddChannelScrollBar(TPaletteForm* form, QWidget* parent, const char* name, int top, const char* hint,
                                Handler handler) {
    auto* scrollBar = Place(new TScrollBar(parent), name, QRect(72, top, 57, 13), hint);
    scrollBar->SetMax(255);
    scrollBar->SetLargeChange(10);
    // The form and the member pointer are captured by value, so the bar can still call the handler
    // after this helper has returned.
    scrollBar->OnChange = [form, handler](QObject* sender) { (form->*handler)(sender); };
    return scrollBar;
}

QPushButton* AddButton(TPaletteForm* form, const char* name, const char* caption, int left, const char* hint,
                       Handler handler) {
    // Buttons belong to the form rather than the group box, all on the row at y 96, placed only by
    // `left`.
    auto* button = Place(new QPushButton(caption, form), name, QRect(left, 96, 75, 25), hint);
    OnClick(button, form, handler);
    return button;
}

}  // namespace

TPaletteForm::TPaletteForm(QWidget* parent) : QWidget(parent) {
    setObjectName("PaletteForm");
    setWindowTitle("Palette");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(242, 128);

    AirbrushGroupBox = Place(new QGroupBox("Color option", this), "AirbrushGroupBox", QRect(8, 8, 225, 81));
    ColorShape = Place(new QFrame(AirbrushGroupBox), "ColorShape", QRect(8, 24, 41, 41), "Current color");
    ColorShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    ColorShape->setAutoFillBackground(true);
    // The shape starts black, matching the value labels that start at "0".
    FillShape(ColorShape, RGB(0, 0, 0));
    Label1 = AddLabel(AirbrushGroupBox, "Label1", "R:", QRect(56, 24, 16, 13));
    Label2 = AddLabel(AirbrushGroupBox, "Label2", "G:", QRect(56, 40, 16, 13));
    Label3 = AddLabel(AirbrushGroupBox, "Label3", "B:", QRect(56, 56, 16, 13));
    RScrollBar =
        AddChannelScrollBar(this, AirbrushGroupBox, "RScrollBar", 24, "Red channel", &TPaletteForm::RScrollBarChange);
    GScrollBar =
        AddChannelScrollBar(this, AirbrushGroupBox, "GScrollBar", 40, "Green channel", &TPaletteForm::GScrollBarChange);
    BScrollBar =
        AddChannelScrollBar(this, AirbrushGroupBox, "BScrollBar", 56, "Blue channel", &TPaletteForm::BScrollBarChange);
    RLabel = AddLabel(AirbrushGroupBox, "RLabel", "0", QRect(136, 24, 24, 13));
    GLabel = AddLabel(AirbrushGroupBox, "GLabel", "0", QRect(136, 40, 24, 13));
    BLabel = AddLabel(AirbrushGroupBox, "BLabel", "0", QRect(136, 56, 24, 13));
    ColorGrid = Place(new TColorGrid(AirbrushGroupBox), "ColorGrid", QRect(160, 16, 56, 56));
    // A grid pick sets all three channels at once from the grid's foreground colour, where a
    // scroll bar changes only its own channel.
    ColorGrid->OnChange = [this](QObject* sender) { ColorGridChange(sender); };
    OKButton = AddButton(this, "OKButton", "&OK", 64, "OK", &TPaletteForm::OKButtonClick);
    CancelButton = AddButton(this, "CancelButton", "&Cancel", 152, "Cancel", &TPaletteForm::CancelButtonClick);
    // Filled only after every widget above exists; the scroll bar handlers pass 0, 1 and 2 for the
    // red, green and blue bars.
    channels_ = {ColorShape, RScrollBar, GScrollBar, BScrollBar, RLabel, GLabel, BLabel};
}

TColor TPaletteForm::ChosenColour() const { return channels_.Colour(); }

void TPaletteForm::RScrollBarChange(QObject*) { channels_.Show(0); }
void TPaletteForm::GScrollBarChange(QObject*) { channels_.Show(1); }
void TPaletteForm::BScrollBarChange(QObject*) { channels_.Show(2); }
void TPaletteForm::ColorGridChange(QObject*) { channels_.SetColour(ColorGrid->ForegroundColor()); }

void TPaletteForm::OKButtonClick(QObject*) {
    // Hidden first, so the blend and the repaint run with the dialog already gone.
    hide();
    Feather(ChosenColour());
    ReDraw();
}

void TPaletteForm::CancelButtonClick(QObject*) { hide(); }

void TPaletteForm::closeEvent(QCloseEvent* event) { CloseActsAs(event, this, &TPaletteForm::CancelButtonClick); }

void TPaletteForm::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QWidget::showEvent(event);
}

}  // namespace quorvane
