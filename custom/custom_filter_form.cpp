/*
 * Builds the custom filter dialog's widgets at fixed positions, connects each edit's text change
 * and each button's click to a member handler, and implements those handlers. Every text change
 * reruns ApplyEnablingRule, so the state of Save, OK and Clear always follows the three edits.
 * Load and Save move the texts through the filter file functions as 8-bit bytes and show the
 * file's absolute path in the caption. OK removes spaces from the three expressions, records an
 * undo step, runs the main form's CustomFilter as long work, redraws, and then hides the dialog
 * through Close.
 */
#include "custom/custom_filter_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <limits>

#include "app/long_work.h"
#include "app/main_form.h"
#include "custom/custom_filter.h"
#include "custom/filter_file.h"
#include "platform/qt/form_controls.h"
#include "platform/services.h"

namespace quorvane {

// Null until an instance is stored in it.
TCustomFilterForm* CustomFilterForm = nullptr;

namespace {

// The base window title, also the title given to RunLongWork; Clear restores it after a file path
// was shown.
constexpr const char* Caption = "Custom filter";

const char* const HelpText =
    "Write your own filters!\r\n\r\nR1, G1, and B1 are integer values between 0 and 255 corresponding to the Red, "
    "\r\nGreen and Blue channels. You can use the following operators and functions: \r\n\r\n+, -, *, /, ^, (, ), "
    "ABS, ATAN, COS, EXP, LN, ROUND, SIN, SQR, SQRT, TRUNC";

// Shared by Load and Save, so both file dialogs offer the same *.fil filter.
FileDialogRequest FilterFileDialog() { return {"Filter files (*.fil)|*.fil", "fil", false}; }

// Filter files hold 8-bit characters: each byte is one character of the edit.
std::string Bytes(const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); }
// The inverse of Bytes: each byte becomes the character with the same code, so a loaded file saves
// back byte for byte. Characters typed beyond Latin-1 do not keep their value through Bytes.
QString Text(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The button is owned by `parent` and is handed to Place with its object name, geometry and hint.
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry,
                       const char* hint) {
    return Place(new QPushButton(caption, parent), name, geometry, hint);
}

// All three edits share x 48 and width 313, and only `top` differs. With tops of 24, 48 and 72,
// each edit sits three pixels above its label at 27, 51 and 75.
QLineEdit* AddEdit(QWidget* parent, const char* name, int top, const char* hint) {
    auto* edit = Place(new QLineEdit(parent), name, QRect(48, top, 313, 24));
    // An expression may be of any length; the edit's own limit would cut a
    // loaded line silently.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // The font is copied from the edit's own font, so only the weight changes and the family and
    // size are kept.
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    edit->setToolTip(hint);
    return edit;
}

}  // namespace

TCustomFilterForm::TCustomFilterForm(QWidget* parent) : QWidget(parent) {
    setObjectName("CustomFilterForm");
    setWindowTitle(Caption);
    // CustomizeWindowHint with only WindowTitleHint leaves a title bar with no close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // 487 by 153 holds the group box (8 + 473 = 481 wide) and the bottom row (120 + 26 = 146
    // high).
    setFixedSize(487, 153);

    GroupBox1 = Place(new QGroupBox("Filter options", this), "GroupBox1", QRect(8, 8, 473, 105));
    Label1 = Place(new QLabel("R2 = ", GroupBox1), "Label1", QRect(16, 27, 30, 16));
    Label2 = Place(new QLabel("G2 = ", GroupBox1), "Label2", QRect(16, 51, 30, 16));
    Label3 = Place(new QLabel("B2 = ", GroupBox1), "Label3", QRect(16, 75, 30, 16));
    REdit = AddEdit(GroupBox1, "REdit", 24, "This expression controls the Red channel");
    GEdit = AddEdit(GroupBox1, "GEdit", 48, "This expression controls the Green channel");
    BEdit = AddEdit(GroupBox1, "BEdit", 72, "This expression controls the Blue channel");
    LoadButton = AddButton(GroupBox1, "LoadButton", "&Load", QRect(368, 16, 75, 25), "Load filter file");
    SaveButton = AddButton(GroupBox1, "SaveButton", "&Save", QRect(368, 40, 75, 25), "Save filter file");
    ClearButton = AddButton(GroupBox1, "ClearButton", "&Clear", QRect(368, 72, 75, 25), "");
    HelpButton = AddButton(GroupBox1, "HelpButton", "?", QRect(456, 8, 14, 17), "Help");
    Label4 = Place(new QLabel("Warning! Custom filters are slow due to function parsing. A normal size image may take "
                              "minutes to redraw!",
                              this),
                   "Label4", QRect(32, 120, 264, 26));
    Label4->setWordWrap(true);
    // The window font wraps the warning over three lines; the condensed face
    // one pixel smaller fits it in the two lines its place has.
    Label4->setFont(CondensedFont(10));
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label4->setPalette(red);
    OKButton = AddButton(this, "OKButton", "&OK", QRect(328, 120, 75, 25), "OK");
    CancelButton = AddButton(this, "CancelButton", "&Cancel", QRect(408, 120, 75, 25), "Cancel");

    // The edits start empty, and ApplyEnablingRule runs only on a text change, so the starting
    // state has to be set here.
    SaveButton->setEnabled(false);
    ClearButton->setEnabled(false);
    OKButton->setEnabled(false);
    QWidget* order[] = {REdit, GEdit, BEdit, LoadButton, SaveButton, ClearButton, HelpButton, OKButton, CancelButton};
    // Chains consecutive pairs: 9 widgets give 8 calls, from REdit through CancelButton.
    for (std::size_t index = 1; index < std::size(order); ++index) setTabOrder(order[index - 1], order[index]);

    using Handler = void (TCustomFilterForm::*)(QObject*);
    // The edit itself is passed on as the handler's sender argument, and each call goes through
    // RunGuarded.
    auto connectEdit = [this](QLineEdit* edit, Handler handler) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, handler] { RunGuarded([&] { (this->*handler)(edit); }); });
    };
    auto connectButton = [this](QPushButton* button, Handler handler) { OnClick(button, this, handler); };
    connectEdit(REdit, &TCustomFilterForm::REditChange);
    connectEdit(GEdit, &TCustomFilterForm::GEditChange);
    connectEdit(BEdit, &TCustomFilterForm::BEditChange);
    connectButton(LoadButton, &TCustomFilterForm::LoadButtonClick);
    connectButton(SaveButton, &TCustomFilterForm::SaveButtonClick);
    connectButton(HelpButton, &TCustomFilterForm::HelpButtonClick);
    connectButton(ClearButton, &TCustomFilterForm::ClearButtonClick);
    connectButton(OKButton, &TCustomFilterForm::OKButtonClick);
    connectButton(CancelButton, &TCustomFilterForm::CancelButtonClick);
}

void TCustomFilterForm::ApplyEnablingRule() {
    const QString red = REdit->text();
    const QString green = GEdit->text();
    const QString blue = BEdit->text();
    // Only the exact identity texts count as unchanged. For example, " R1" with a space, or
    // "B1*1", counts as an edit.
    const bool unchanged = red == "R1" && green == "G1" && blue == "B1";
    // If any channel is empty, Save, OK and Clear are all disabled.
    const bool enabled = !red.isEmpty() && !green.isEmpty() && !blue.isEmpty() && !unchanged;
    SaveButton->setEnabled(enabled);
    OKButton->setEnabled(enabled);
    ClearButton->setEnabled(enabled);
}

void TCustomFilterForm::REditChange(QObject*) { ApplyEnablingRule(); }
void TCustomFilterForm::GEditChange(QObject*) { ApplyEnablingRule(); }
void TCustomFilterForm::BEditChange(QObject*) { ApplyEnablingRule(); }

void TCustomFilterForm::SetCaptionPath(const std::string& path) {
    // A relative path is resolved against the current working directory, so "a.fil" shows as the
    // full path after "Custom filter - ".
    setWindowTitle(QString(Caption) + " - " + QString::fromStdString(std::filesystem::absolute(path).string()));
}

void TCustomFilterForm::LoadButtonClick(QObject*) {
    const std::optional<std::string> path = TheServices().fileDialogs->OpenFileName(FilterFileDialog());
    // Cancelling the file dialog leaves the texts and the caption unchanged.
    if (!path) return;
    const FilterExpressions expressions = ReadFilterFile(*path);
    // Each setText fires textChanged, which reruns the enabling rule for the loaded texts. Lines
    // missing from the file arrive as empty texts.
    REdit->setText(Text(expressions.red));
    GEdit->setText(Text(expressions.green));
    BEdit->setText(Text(expressions.blue));
    SetCaptionPath(*path);
}

void TCustomFilterForm::SaveButtonClick(QObject*) {
    const std::optional<std::string> path = TheServices().fileDialogs->SaveFileName(FilterFileDialog());
    if (!path) return;
    // Confirmation is asked only when the file already exists. Declining leaves both the file and
    // the caption unchanged.
    if (std::filesystem::exists(*path) && !TheServices().messages->Confirm("File exists. Overwrite?")) return;
    // The texts are saved as typed, spaces included; spaces are removed only when OK is pressed.
    WriteFilterFile(*path, {Bytes(REdit), Bytes(GEdit), Bytes(BEdit)});
    SetCaptionPath(*path);
}

void TCustomFilterForm::HelpButtonClick(QObject*) { TheServices().messages->ShowMessage(HelpText); }

void TCustomFilterForm::ClearButtonClick(QObject*) {
    // Clearing the edits fires textChanged, so the enabling rule also runs for the empty texts.
    REdit->clear();
    GEdit->clear();
    BEdit->clear();
    setWindowTitle(Caption);
    ClearButton->setEnabled(false);
}

void TCustomFilterForm::OKButtonClick(QObject*) {
    // Only the copies passed to the filter lose their spaces; the edits keep their texts for the
    // next use.
    const std::string red = WithoutSpaces(Bytes(REdit));
    const std::string green = WithoutSpaces(Bytes(GEdit));
    const std::string blue = WithoutSpaces(Bytes(BEdit));
    // The undo step is recorded before CustomFilter runs.
    UpdateUndo();
    RunLongWork(this, Caption, [&] { MainForm->CustomFilter(red, green, blue); });
    MainForm->ReDraw();
    Close();
}

void TCustomFilterForm::CancelButtonClick(QObject*) { Close(); }

void TCustomFilterForm::Close() {
    MainForm->setEnabled(true);
    // hide() does not send a close event, so closing by OK or Cancel does not pass through
    // closeEvent.
    hide();
}

void TCustomFilterForm::closeEvent(QCloseEvent* event) {
    CloseActsAs(event, this, &TCustomFilterForm::CancelButtonClick);
}

void TCustomFilterForm::showEvent(QShowEvent* event) {
    // placed_ is set only here, so the dialog is centred on its first show only; later shows keep
    // wherever the user moved it.
    if (!placed_) {
        CentreOnScreen(this);
        placed_ = true;
    }
    QWidget::showEvent(event);
}

}  // namespace quorvane
