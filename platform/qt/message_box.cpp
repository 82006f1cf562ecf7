/*
 * Shows modal message and question boxes and picks the window each box belongs to. An
 * application-wide event filter, installed once by InstallBoxes, remembers the last window
 * clicked, typed into or activated. Owner tries, in order, the active modal window, that
 * remembered window, the active window and the main window. ShowBox builds the box, places it over
 * its owner within the screen and runs it. It then reactivates the owner and calls the closed
 * handler.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace quorvane {

namespace {

// The QPointer fields turn null when their window is destroyed, so Owner never returns a deleted
// window.
struct Boxes {
    QPointer<QWidget> mainWindow;
    QPointer<QWidget> lastActed;  // the window last clicked, typed into or activated
    std::function<void()> closed;
};

Boxes& TheBoxes() {
    static Boxes boxes;
    return boxes;
}

class MessageBox final : public QDialog {
public:
    MessageBox(QWidget* owner, BoxKind kind, const QString& title, const QString& text);
    // Centres the box over the owner (or the screen), within the screen.
    void PlaceOver(const QWidget* owner);

protected:
    // Raising and activating after the base show brings the box to the front with keyboard focus.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        raise();
        activateWindow();
    }
};

QStyle::StandardPixmap Icon(BoxKind kind) {
    switch (kind) {
        case BoxKind::Question: return QStyle::SP_MessageBoxQuestion;
        case BoxKind::Error: return QStyle::SP_MessageBoxCritical;
        case BoxKind::Warning: return QStyle::SP_MessageBoxWarning;
        // Any other kind, Plain included, maps to the information icon, though the constructor
        // shows no icon for Plain.
        default: return QStyle::SP_MessageBoxInformation;
    }
}

MessageBox::MessageBox(QWidget* owner, BoxKind kind, const QString& title, const QString& text) : QDialog(owner) {
    setObjectName("MessageBox");
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(14);
    layout->setContentsMargins(16, 16, 16, 12);
    // iconWidth holds the icon plus its gap, so the text's room below leaves space for both.
    int iconWidth = 0;
    if (kind != BoxKind::Plain) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(Icon(kind), nullptr, this).pixmap(size, size));
        layout->addWidget(icon, 0, 0, Qt::AlignTop);
        iconWidth = size + layout->horizontalSpacing();
    }
    auto* label = new QLabel(text, this);
    label->setObjectName("text");
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(160);
    // Every line whole as far as the screen allows; only a longer one wraps.
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    // The room is nine tenths of the screen width less icon and margins, or 1000 with no screen:
    // on a 1920-wide screen with a 32-pixel icon, 1728 - 48 - 32 = 1648.
    const int room = (screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : 1000) - iconWidth -
                     layout->contentsMargins().left() - layout->contentsMargins().right();
    if (label->sizeHint().width() > room) {
        label->setWordWrap(true);
        label->setFixedWidth(room);
    }
    layout->addWidget(label, 0, 1, Qt::AlignVCenter);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    // A question gets Yes and No, any other kind only OK; the first is default and focused, so
    // Enter accepts, while Escape or closing rejects and ShowBox returns false.
    QPushButton* answer = buttons->addButton(kind == BoxKind::Question ? "&Yes" : "OK", QDialogButtonBox::AcceptRole);
    if (kind == BoxKind::Question) buttons->addButton("&No", QDialogButtonBox::RejectRole);
    answer->setDefault(true);
    answer->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 1, 0, 1, 2);
}

void MessageBox::PlaceOver(const QWidget* owner) {
    // The size must be final before the box is centred.
    adjustSize();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect desk = screen != nullptr ? screen->availableGeometry() : QRect();
    // The inside of the box goes over the middle of the owner's inside: the
    // owner's frame may not be known yet, its inside always is. Within the
    // screen, the frame the window manager adds (as it frames the owner) too.
    QRect place(QPoint(), size());
    place.moveCenter(owner != nullptr ? owner->geometry().center() : desk.center());
    // The owner's frame is the difference between its outer and inner rectangles: an inside left
    // at 108 and a frame left at 100 give a left margin of 8.
    const QMargins frame = owner != nullptr ? QMargins(owner->geometry().left() - owner->frameGeometry().left(),
                                                       owner->geometry().top() - owner->frameGeometry().top(),
                                                       owner->frameGeometry().right() - owner->geometry().right(),
                                                       owner->frameGeometry().bottom() - owner->geometry().bottom())
                                            : QMargins();
    if (!desk.isEmpty()) {
        const QRect inside = desk.marginsRemoved(frame);
        // Right and bottom are clamped first, then left and top, so a box larger than the screen
        // keeps its top-left corner on screen.
        place.moveRight(std::min(place.right(), inside.right()));
        place.moveBottom(std::min(place.bottom(), inside.bottom()));
        place.moveLeft(std::max(place.left(), inside.left()));
        place.moveTop(std::max(place.top(), inside.top()));
    }
    setGeometry(place);
}

// The window a widget belongs to; for a menu, the window the menu is part of.
QWidget* WindowOf(QWidget* widget) {
    QWidget* window = widget->window();
    // A nested menu's parent may itself be a popup, so the climb repeats until it reaches a
    // non-popup window.
    while (window != nullptr && window->windowType() == Qt::Popup && window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

// Notes the window of each event that can start a command: a click, a key,
// an activation.
class ActionFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::KeyPress:
            case QEvent::ShortcutOverride:
            case QEvent::WindowActivate: break;
            default: return false;
        }
        if (!object->isWidgetType()) return false;
        QWidget* window = WindowOf(static_cast<QWidget*>(object));
        // Boxes and popups are never recorded, so a closed box cannot become the owner of the next
        // one.
        if (window != nullptr && !IsBox(window) && window->windowType() != Qt::Popup) TheBoxes().lastActed = window;
        return false;
    }
};

bool ShownWindow(const QWidget* window) { return window != nullptr && window->isVisible() && !IsBox(window); }

QWidget* Owner() {
    // ShownWindow rejects boxes, so an open box is skipped and the search goes on.
    if (QWidget* modal = QApplication::activeModalWidget(); ShownWindow(modal)) return modal;
    if (QWidget* last = TheBoxes().lastActed; ShownWindow(last)) return last;
    if (QWidget* active = QApplication::activeWindow(); ShownWindow(active)) return active;
    if (QWidget* main = TheBoxes().mainWindow; ShownWindow(main)) return main;
    return nullptr;
}

}  // namespace

bool IsBox(const QWidget* window) { return dynamic_cast<const MessageBox*>(window) != nullptr; }

bool ShowBox(BoxKind kind, const QString& title, const QString& text) {
    // Held as a QPointer so the checks after exec see null if the owner is destroyed while the box
    // runs.
    const QPointer<QWidget> owner = Owner();
    bool answer;
    {
        // The box lives in its own scope so it is gone before the owner is reactivated and the
        // closed handler runs.
        MessageBox box(owner, kind, title, text);
        box.PlaceOver(owner);
        answer = box.exec() == QDialog::Accepted;
    }
    if (ShownWindow(owner)) owner->activateWindow();
    if (TheBoxes().closed) TheBoxes().closed();
    return answer;
}

void InstallBoxes(QWidget* mainWindow) {
    // The filter is made once per process; later calls only replace the main window.
    static ActionFollower* follower = nullptr;
    TheBoxes().mainWindow = mainWindow;
    if (follower != nullptr) return;
    // Parented to the application object, which owns and deletes it.
    follower = new ActionFollower(qApp);
    qApp->installEventFilter(follower);
}

void SetBoxClosedHandler(std::function<void()> handler) { TheBoxes().closed = std::move(handler); }

}  // namespace quorvane
