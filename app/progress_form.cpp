/*
 * Builds the progress dialog: a label naming the work, a bar of 1000 steps and a Cancel button,
 * stacked in a layout that fixes the dialog's size. ShowDone turns the share done into bar steps.
 * Cancel, Escape and the window manager's close request all reach CancelButtonClick, which
 * disables the button and runs onCancel.
 */
#include "app/progress_form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

#include "platform/qt/form_controls.h"

namespace quorvane {

namespace {

// ShowDone truncates: a share of 0.4567 gives static_cast<int>(456.7) = 456 steps.
constexpr int BarSteps = 1000;

}  // namespace

TProgressForm::TProgressForm(const QString& work, QWidget* over) : over_(over) {
    setObjectName("ProgressForm");
    setWindowTitle(ApplicationTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    WorkLabel = new QLabel(work, this);
    WorkLabel->setObjectName("WorkLabel");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, BarSteps);
    ProgressBar->setValue(0);
    ProgressBar->setMinimumWidth(260);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    OnClick(CancelButton, this, &TProgressForm::CancelButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(WorkLabel);
    layout->addWidget(ProgressBar);
    layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    // The dialog takes the layout's size and cannot be resized; a longer work label widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// In the middle of the window the work came from, or of the screen.
void TProgressForm::showEvent(QShowEvent* event) {
    // Centres over the source window only while that window is shown; otherwise centres on the
    // screen.
    if (over_ != nullptr && over_->isVisible()) {
        QRect placed = frameGeometry();
        placed.moveCenter(over_->frameGeometry().center());
        move(placed.topLeft());
    } else {
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}

void TProgressForm::ShowDone(double done) { ProgressBar->setValue(static_cast<int>(done * BarSteps)); }

void TProgressForm::CancelButtonClick(QObject*) {
    CancelButton->setEnabled(false);
    // std::exchange clears onCancel before calling it, so a second Cancel, even one raised while
    // the callback runs, finds it empty; disabling the button stops further clicks.
    if (onCancel) std::exchange(onCancel, nullptr)();
}

// The window manager's close request and Escape act as Cancel; the window
// closes when the work has stopped.
void TProgressForm::closeEvent(QCloseEvent* event) { CloseActsAs(event, this, &TProgressForm::CancelButtonClick); }

// Escape runs Cancel instead of QDialog's reject, so the dialog stays up until the work stops.
void TProgressForm::reject() { CancelButtonClick(this); }

}  // namespace quorvane
