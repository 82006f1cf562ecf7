// The progress window of long work: what runs, a bar and Cancel. It shows
// over every other window and takes their input while it is up.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    // Shown in the middle of `over` (the screen's when it is not shown).
    TProgressForm(const QString& work, QWidget* over);

    // Moves the bar to the share done, from 0 to 1.
    void ShowDone(double done);

    void CancelButtonClick(QObject* sender);
    // What Cancel asks for; it runs once.
    std::function<void()> onCancel;

    QLabel* WorkLabel;
    QProgressBar* ProgressBar;
    QPushButton* CancelButton;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QWidget* over_;
};

}  // namespace quorvane
