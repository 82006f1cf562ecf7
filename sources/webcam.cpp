/*
 * Shows a capture preview with a driver box and Snapshot and Ok buttons beneath it, and uses a
 * TVideo source to draw into the preview widget. The constructor creates the widgets, loads the
 * capture settings and fills the driver list through FormCreate. It wires each control's signal
 * through RunGuarded to a handler. Choosing a driver sets the driver index, turns preview on and
 * enables Snapshot, and Snapshot saves the current frame to the exchange file and opens it in the
 * main form. Closing runs FormClose to uncheck the main form's menu item, and the destructor
 * clears the global VideoForm only if it still points at this form.
 */
#include "sources/webcam.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/document.h"
#include "app/exchange_file.h"
#include "app/main_form.h"
#include "platform/qt/form_controls.h"
#include "platform/services.h"
#include "sources/video_control_widget.h"

namespace quorvane {

// Global pointer to the dialog; the destructor resets it to null only when it still points at the
// form being destroyed.
TVideoForm* VideoForm = nullptr;

namespace {

// Shown in the editable box while no row is selected, which FormCreate sets up with index -1.
constexpr const char* ChoseDriverText = "Chose driver";

// Every button sits on one row at y 256 and is 75 by 25 pixels; only the left edge differs, and
// FitDriverBox later moves the buttons right if the driver box widens.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, int left) {
    return Place(new QPushButton(caption, parent), name, QRect(left, 256, 75, 25), hint);
}

// Deletes the exchange file when the snapshot ends, however it ends.
class ExchangeFileRemover {
public:
    ExchangeFileRemover() = default;
    ~ExchangeFileRemover() { DeleteExchangeFile(); }
    // Copying is deleted, so each snapshot has exactly one object whose destructor deletes the
    // file.
    ExchangeFileRemover(const ExchangeFileRemover&) = delete;
    ExchangeFileRemover& operator=(const ExchangeFileRemover&) = delete;
};

}  // namespace

TVideoForm::TVideoForm(QWidget* parent) : QWidget(parent) {
    setObjectName("VideoForm");
    setWindowTitle("Video");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // This is only the starting size; FitDriverBox may widen it once the driver names are known.
    setFixedSize(ClientWidth, ClientHeight);
    VideoSourceWindow = new VideoControlWidget(this);
    VideoSourceWindow->setObjectName("VideoSource");
    // The source is built on the preview widget, so the widget has to exist first.
    VideoSource = std::make_unique<TVideo>(*VideoSourceWindow, "VideoSource");
    VideoSourceWindow->setGeometry(0, 0, 320, 240);
    LoadVideoSourceSettings();
    // Driver status reports are routed to VideoSourceStatusCallback, which acts only on a lost
    // device.
    VideoSource->SetOnStatusCallback(
        [this](TVideo* sender, int nID, const std::string& status) { VideoSourceStatusCallback(sender, nID, status); });
    DriversComboBox = new QComboBox(this);
    DriversComboBox->setObjectName("DriversComboBox");
    // The box is editable so it can show the placeholder text, while NoInsert and no completer
    // keep typed text from adding or completing items.
    DriversComboBox->setEditable(true);
    DriversComboBox->setInsertPolicy(QComboBox::NoInsert);
    DriversComboBox->setCompleter(nullptr);
    DriversComboBox->setGeometry(8, 256, 145, DriversComboBox->sizeHint().height());
    SnapshotButton = MakeButton(this, "SnapshotButton", "&Snapshot", "Snapshot", 160);
    SnapshotButton->setEnabled(false);
    OkButton = MakeButton(this, "OkButton", "&Ok", "OK", 240);
    // FormCreate has to run after both buttons exist, because FitDriverBox moves them; centring
    // comes after, once the width is final.
    FormCreate(this);
    CentreOnScreen(this);
    // After a choice from the list, the cursor goes back to position 0 so that a long name shows
    // its start.
    connect(DriversComboBox, &QComboBox::activated, this, [this] {
        RunGuarded([this] { DriversComboBoxChange(this); });
        DriversComboBox->lineEdit()->setCursorPosition(0);
    });
    // Typing in the edit also runs the change handler, so any edit turns preview on and enables
    // Snapshot.
    connect(DriversComboBox->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunGuarded([this] { DriversComboBoxChange(this); }); });
    connect(SnapshotButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { SnapshotButtonClick(this); }); });
    connect(OkButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkButtonClick(this); }); });
}

// The video source is released first, while the preview widget it was built on still exists; that
// widget, as a child, is deleted later by the QWidget base destructor.
TVideoForm::~TVideoForm() {
    VideoSource.reset();
    if (VideoForm == this) VideoForm = nullptr;
}

// The values stored with the dialog, in their order.
void TVideoForm::LoadVideoSourceSettings() {
    TVideo& video = *VideoSource;
    video.SetDriverOpen(false);
    // This index is only a starting value; DriversComboBoxChange overwrites it with the chosen
    // row.
    video.SetDriverIndex(1);
    video.SetDriverName("Microsoft WDM Image Capture");
    video.SetVideoOverlay(false);
    video.SetVideoPreview(false);
    video.SetPreviewScaleToWindow(true);
    video.SetPreviewScaleProportional(true);
    video.SetPreviewRate(30);
    // 66667 microseconds is 1,000,000 / 15 rounded, which matches the frame rate of 15 set on the
    // next line.
    video.SetMicroSecPerFrame(66667);
    video.SetFrameRate(15);
    video.SetCapAudio(false);
    video.SetVideoFileName("Video.avi");
    // Each snapshot replaces this name with the exchange file name.
    video.SetSingleImageFile("Capture.bmp");
    video.SetCapTimeLimit(0);
    video.SetCapIndexSize(0);
    video.SetCapToFile(true);
}

void TVideoForm::FormCreate(QObject*) {
    // One item is added per driver, in the order GetDriverList returns them; the row number is
    // what DriversComboBoxChange passes on as the driver index.
    for (const std::string& driver : GetDriverList()) DriversComboBox->addItem(QString::fromStdString(driver));
    // No row is selected, so the placeholder can show and Snapshot stays disabled until a change.
    DriversComboBox->setCurrentIndex(-1);
    DriversComboBox->setEditText(ChoseDriverText);
    // The list may be wider than the box, so that long driver names show whole.
    DriversComboBox->view()->setMinimumWidth(DriversComboBox->view()->sizeHintForColumn(0) + 8);
    FitDriverBox();
}

// The box shows the longest driver name whole: where it needs more than its
// 145 pixels, the buttons move right and the window and its picture widen.
void TVideoForm::FitDriverBox() {
    DriversComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // If the longest name needs 200 pixels, the box becomes 200 wide, Snapshot moves to 8 + 200 +
    // 7 = 215 and Ok to 295. Ok's right edge is then 369, so the window becomes 375 wide. With the
    // 145-pixel minimum, the same sums give 160, 240 and exactly ClientWidth.
    const int boxWidth = std::max(145, DriversComboBox->sizeHint().width());
    DriversComboBox->resize(boxWidth, DriversComboBox->height());
    const int snapshotLeft = DriversComboBox->x() + boxWidth + 7;
    SnapshotButton->move(snapshotLeft, SnapshotButton->y());
    OkButton->move(snapshotLeft + 80, OkButton->y());
    const int width = std::max(ClientWidth, OkButton->geometry().right() + 6);
    setFixedSize(width, ClientHeight);
    // The preview widens with the window but keeps its 240-pixel height.
    VideoSourceWindow->resize(width, VideoSourceWindow->height());
}

void TVideoForm::DriversComboBoxChange(QObject*) {
    // Nothing here turns preview off or disables Snapshot, so both stay on after the first change.
    VideoSource->SetDriverIndex(DriversComboBox->currentIndex());
    VideoSource->SetVideoPreview(true);
    SnapshotButton->setEnabled(true);
}

// The frame travels through the exchange file, which is cleared first so
// that a failed save can never hand over a picture left from before.
void TVideoForm::SnapshotButtonClick(QObject*) {
    const std::string exchangeFile = ExchangeFileName();
    DeleteExchangeFile();
    // From here on, the exchange file is deleted when the method returns or throws, which happens
    // after the main form has opened it.
    const ExchangeFileRemover remover;
    VideoSource->SetSingleImageFile(exchangeFile);
    // A successful save only adds a beep. The main form opens the file either way, and because the
    // file was deleted first, a failed save leaves no stale picture to open.
    if (VideoSource->SaveFrameToDIB()) TheServices().messages->Beep();
    MainForm->OpenFile(exchangeFile);
    // Undo is disabled after the snapshot has been opened as the document.
    SetMenuEnabled(DocumentMenu::UndoMenu, false);
}

// Closing goes through closeEvent, so FormClose runs here as well.
void TVideoForm::OkButtonClick(QObject*) { close(); }

void TVideoForm::FormClose(QObject*, TCloseAction&) {
    // The null check lets the dialog close even when no main form exists.
    if (MainForm != nullptr) MainForm->MenuItem("WebcameraMenu")->setChecked(false);
}

void TVideoForm::VideoSourceStatusCallback(TVideo*, int nID, const std::string&) {
    // Every other status code and all status texts are ignored.
    if (nID == CaptureStatusDeviceLost) VideoSource->SetDriverOpen(false);
}

void TVideoForm::closeEvent(QCloseEvent* event) {
    // The default is caHide. The close event is ignored only if FormClose sets caNone; otherwise
    // it is accepted and the window is hidden.
    TCloseAction action = TCloseAction::caHide;
    RunGuarded([&] { FormClose(this, action); });
    if (action == TCloseAction::caNone)
        event->ignore();
    else
        event->accept();
}

}  // namespace quorvane
