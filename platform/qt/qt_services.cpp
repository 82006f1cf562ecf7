/*
 * Puts the platform's message, file-dialog, clipboard and busy-cursor services on Qt and installs
 * them together. Messages go through ShowBox, so they follow the placement rules of message_box.h.
 * File dialogs are Qt's own widgets rather than native ones; they remember the last folder
 * accepted and can show a picture preview. The clipboard converts between Bitmap and QImage. The
 * cursor changes only on the user-interface thread. InstallQtServices hands its window both to
 * InstallBoxes and to the file dialogs.
 */
#include "platform/qt/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QTreeView>
#include <memory>

#include "platform/qt/image_conversion.h"
#include "platform/qt/message_box.h"
#include "platform/services.h"

namespace quorvane {

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Parts come in description|patterns pairs, and an unpaired last part is dropped. For example,
    // "Images|*.bmp;*.jpg" gives "Images (*.bmp *.jpg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt reads the patterns from the parentheses; a description that shows
        // them already ("Bitmap (*.bmp)") is used as it is.
        const QString patterns = "(" + parts[i + 1].split(';').join(' ') + ")";
        filters << (parts[i].endsWith(patterns) ? parts[i] : parts[i] + " " + patterns);
    }
    return filters;
}

QString DisplayText(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

namespace {

class QtMessages final : public MessageService {
public:
    void ShowMessage(const std::string& text) override {
        ShowBox(BoxKind::Information, ApplicationTitle, DisplayText(text));
    }
    // The answer is true only for Yes; ShowBox answers No for No, Escape or the close box.
    bool Confirm(const std::string& text) override { return ShowBox(BoxKind::Question, "Confirm", DisplayText(text)); }
    void ShowError(const std::string& text) override { ShowBox(BoxKind::Error, ApplicationTitle, DisplayText(text)); }
    void Beep() override { QApplication::beep(); }
};

// Shows the picture of the file under the cursor beside the file list.
void AddPicturePreview(QFileDialog& dialog) {
    auto* layout = qobject_cast<QGridLayout*>(dialog.layout());
    // A dialog whose layout is not a grid opens without a preview.
    if (layout == nullptr) return;
    auto* preview = new QLabel(&dialog);
    preview->setFixedSize(160, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // The preview takes a new column to the right of the existing ones and spans every row.
    layout->addWidget(preview, 0, layout->columnCount(), layout->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        QImageReader reader(path);
        const QSize size = reader.size();
        // The image is decoded straight at the preview's size with its aspect kept; for example,
        // 800x400 becomes 160x80. When the reader cannot tell the size in advance, the image is
        // read at full size.
        if (size.isValid()) reader.setScaledSize(size.scaled(preview->size(), Qt::KeepAspectRatio));
        const QImage picture = reader.read();
        // A path that is not a readable picture, such as a folder, clears the preview.
        preview->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    });
}

class QtFileDialogs final : public FileDialogService {
public:
    explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}

    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override {
        return Run(request, QFileDialog::AcceptOpen);
    }
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override {
        return Run(request, QFileDialog::AcceptSave);
    }

private:
    std::optional<std::string> Run(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
        QFileDialog dialog(parent_, mode == QFileDialog::AcceptOpen ? "Open" : "Save as", folder_);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The overwrite question belongs to the command, not to the dialog.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setNameFilters(QtNameFilters(request.filter));
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        if (request.previewPicture) AddPicturePreview(dialog);
        dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 440)));
        // Wide enough columns that dates and sizes show whole.
        if (auto* list = dialog.findChild<QTreeView*>())
            list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // A cancelled dialog, or one with no selection, gives nothing and leaves the remembered
        // folder unchanged.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        folder_ = dialog.directory().absolutePath();
        return dialog.selectedFiles().first().toStdString();
    }

    // QPointer turns null if the window is destroyed, and the dialog then opens as a top-level
    // window.
    QPointer<QWidget> parent_;
    QString folder_;
};

class QtClipboard final : public ClipboardService {
public:
    void SetImage(const Bitmap& image) override { QApplication::clipboard()->setImage(WrapBitmap(image).copy()); }
    std::optional<Bitmap> Image() override {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Clipboard contents that are not an image, or that fail to decode, give nothing.
        if (data == nullptr || !data->hasImage()) return std::nullopt;
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) return std::nullopt;
        return BitmapFromImage(image);
    }
};

class QtCursor final : public CursorService {
public:
    // Qt is the user-interface thread's; work on another thread shows its
    // busy cursor through the command that runs it (app/long_work.h).
    void SetBusy(bool busy) override {
        // A call from another thread is ignored entirely. Override cursors stack, so each
        // SetBusy(true) needs its own SetBusy(false) on the user-interface thread.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
};

}  // namespace

void InstallQtServices(QWidget* parent) {
    static QtMessages messages;
    // The services are function-local statics that last for the whole program. A second call
    // replaces the file dialogs with ones over the new window, and TheServices is updated to point
    // at them in the same call.
    static std::unique_ptr<QtFileDialogs> dialogs;
    static QtClipboard clipboard;
    static QtCursor cursor;
    InstallBoxes(parent);
    dialogs = std::make_unique<QtFileDialogs>(parent);
    TheServices() = Services{&messages, dialogs.get(), &clipboard, &cursor};
}

}  // namespace quorvane
