/*
 * Builds the Print dialog, a non-modal tool window that stays on top with a fixed size of 200 x
 * 137, and shows it from the Print menu item. A group box holds the Landscape and Portrait radio
 * buttons, each beside an outline of the paper's shape. OK passes the choice to MainForm->Print
 * and then closes the dialog; Cancel only closes it. The dialog is centred on the screen each time
 * it shows.
 */
#include "app/print_form.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/main_form.h"
#include "platform/qt/form_controls.h"
#include "platform/qt/work_area.h"
#include "platform/services.h"

namespace quorvane {

TPrintForm* PrintForm = nullptr;

namespace {

// The small outline beside a radio button that shows the paper's shape.
void AddPaperOutline(QWidget* parent, int x, int y, int width, int height) {
    auto* outline = new QFrame(parent);
    outline->setFrameShape(QFrame::Box);
    outline->setGeometry(x, y, width, height);
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, const char* hint, int x) {
    // Both buttons share the row at y 104, 25 high, so they end at 129: below the group box, which
    // ends at 96 (8 + 88), and inside the 137-high dialog.
    return Place(new QPushButton(caption, parent), name, QRect(x, 104, 88, 25), hint);
}

}  // namespace

TPrintForm::TPrintForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintForm");
    setWindowTitle("Print");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(200, 137);

    auto* options = new QGroupBox("Printer options", this);
    options->setObjectName("GroupBox1");
    options->setGeometry(8, 8, 184, 88);
    RadioButton2 = new QRadioButton("&Landscape", options);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(12, 24, 120, 20);
    RadioButton2->setChecked(true);
    // The outline is 25 x 17, wider than tall, for landscape; the one beside Portrait is 17 x 25.
    AddPaperOutline(options, 144, 26, 25, 17);
    PortraitRadioButton = new QRadioButton("&Portrait", options);
    PortraitRadioButton->setObjectName("PortraitRadioButton");
    PortraitRadioButton->setGeometry(12, 56, 120, 20);
    AddPaperOutline(options, 148, 54, 17, 25);

    Button1 = AddButton(this, "Button1", "&OK", "OK", 8);
    Button2 = AddButton(this, "Button2", "&Cancel", "Cancel", 104);
    OnClick(Button1, this, &TPrintForm::Button1Click);
    OnClick(Button2, this, &TPrintForm::Button2Click);
}

void TPrintForm::Button1Click(QObject*) {
    // Only a checked Portrait gives 0 (portrait); any other state prints landscape. close runs
    // only after Print returns without throwing.
    MainForm->Print(PortraitRadioButton->isChecked() ? 0 : 1);
    close();
}

void TPrintForm::Button2Click(QObject*) { close(); }

void TPrintForm::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TMainForm::PrintMenuClick(QObject*) { ShowInFront(PrintForm); }

}  // namespace quorvane
