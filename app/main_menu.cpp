// The main menu, built from tables of rows: a row per menu, item or rule.
#include <QMenuBar>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <functional>
#include <map>
#include <string_view>

#include "app/main_form.h"
#include "filters/command_table.h"
#include "platform/services.h"

namespace quorvane {

namespace {

using Handler = void (TMainForm::*)(QObject*);

struct MenuRow {
    const char* parent;    // the menu it belongs to; "" for the menu bar
    const char* name;      // "" for a rule
    const char* caption;   // "-" for a rule
    const char* shortCut;  // "" for none
    int picture;           // index into the menu pictures, -1 for none
    Handler handler;       // nullptr for a menu
    bool submenu = false;
};

constexpr Handler None = nullptr;

// The File and Edit menus stand before the command table's Filters and
// Deform menus (filters/command_table.cpp), the Sources and Help menus after them.
// clang-format off
const MenuRow LeadingRows[] = {
    {"", "FileMenu", "&File", "", -1, None, true},
    {"FileMenu", "OpenMenu", "&Open", "Ctrl+O", 0, &TMainForm::OpenMenuClick},
    {"FileMenu", "SaveasMenu", "&Save as", "", 1, &TMainForm::SaveasMenuClick},
    {"FileMenu", "SaveMenu", "&Save", "Ctrl+S", -1, &TMainForm::SaveMenuClick},
    {"FileMenu", "", "-", "", -1, None},
    {"FileMenu", "PrintMenu", "&Print", "", 2, &TMainForm::PrintMenuClick},
    {"FileMenu", "", "-", "", -1, None},
    {"FileMenu", "ExitMenu", "&Exit", "", 3, &TMainForm::ExitMenuClick},
    {"", "EditMenu", "&Edit", "", -1, None, true},
    {"EditMenu", "UndoMenu", "&Undo", "Ctrl+Z", 4, &TMainForm::UndoMenuClick},
    {"EditMenu", "", "-", "", -1, None},
    {"EditMenu", "CopyMenu", "&Copy", "Ctrl+C", 5, &TMainForm::CopyMenuClick},
    {"EditMenu", "PasteMenu", "&Paste", "Ctrl+V", 6, &TMainForm::PasteMenuClick},
    {"EditMenu", "SelectallMenu", "&Select all", "Ctrl+A", -1, &TMainForm::SelectallMenuClick},
};

const MenuRow TrailingRows[] = {
    {"", "SourcesMenu", "&Sources", "", -1, None, true},
    {"SourcesMenu", "WebcameraMenu", "&Webcam", "", 9, &TMainForm::WebcameraMenuClick},
    {"SourcesMenu", "ScanMenu", "&Scanner / digital camera", "", 10, &TMainForm::ScanMenuClick},
    {"", "HelpMenu", "&Help", "", -1, None, true},
    {"HelpMenu", "AboutMenu", "&About", "", 11, &TMainForm::AboutMenuClick},
};

// The handlers of the command table's commands that do their own work.
const std::map<std::string_view, Handler> OwnHandlers = {
    {"StatisticsMenuClick", &TMainForm::StatisticsMenuClick},
    {"ZoomMenuClick", &TMainForm::ZoomMenuClick},
    {"RetouchMenuClick", &TMainForm::RetouchMenuClick},
    {"CustomfilterMenuClick", &TMainForm::CustomfilterMenuClick},
    {"FeatherMenuClick", &TMainForm::FeatherMenuClick},
    {"ResizeMenuClick", &TMainForm::ResizeMenuClick},
};
// clang-format on

// MenuImageList: the 13 menu pictures, drawn for us as SVG.
constexpr std::array<const char*, 13> MenuPictureFiles = {
    "open",       "saveas", "print",  "exit",    "undo",  "copy",    "paste",
    "statistics", "zoom",   "webcam", "scanner", "about", "retouch",
};

// A check mark badge over the lower right of a picture: a checked item with
// a picture shows the picture with the badge (the style alone only frames it).
void DrawCheckMark(QPixmap& pixmap) {
    const qreal size = pixmap.width();
    const QPointF centre(0.70 * size, 0.70 * size);
    const QPointF tick[] = {centre + QPointF(-0.17 * size, 0.0), centre + QPointF(-0.05 * size, 0.12 * size),
                            centre + QPointF(0.16 * size, -0.12 * size)};
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 0.08 * size));
    painter.setBrush(QColor(0, 110, 0));
    painter.drawEllipse(centre, 0.29 * size, 0.29 * size);
    painter.setPen(QPen(Qt::white, 0.10 * size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(tick, 3);
}

QIcon MenuPicture(int index) {
    QSvgRenderer renderer(QString(":/pictures/%1.svg").arg(MenuPictureFiles[static_cast<std::size_t>(index)]));
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
        DrawCheckMark(pixmap);
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::On);
    }
    return icon;
}

using Click = std::function<void(QAction*)>;

Click HandlerClick(TMainForm& form, Handler handler) {
    return [&form, handler](QAction* sender) { (form.*handler)(sender); };
}

// A command with primitives runs its row; the others run their own handler.
Click CommandClick(TMainForm& form, const CommandRow& command) {
    if (!command.steps.empty()) return [&form, &command](QAction*) { form.RunCommand(command); };
    if (command.IsMenu() || command.IsRule()) return nullptr;
    return HandlerClick(form, OwnHandlers.at(command.handler));
}

// Adds rows to the form's menu bar, each menu before its entries, and
// records every menu and item by its name.
class MenuBuilder {
public:
    MenuBuilder(TMainForm& form, std::map<std::string, QAction*>& items) : form_(form), items_(items) {}

    // Adds a menu, an item or a rule; `click` is what the item's click does.
    void Add(const MenuRow& row, const Click& click) {
        QMenu* parent = *row.parent != '\0' ? menus_.at(row.parent) : nullptr;
        if (std::string(row.caption) == "-") {
            parent->addSeparator();
            return;
        }
        QAction* action = nullptr;
        if (row.submenu) {
            QMenu* menu = parent != nullptr ? parent->addMenu(row.caption) : form_.menuBar()->addMenu(row.caption);
            menus_[row.name] = menu;
            action = menu->menuAction();
        } else {
            action = parent->addAction(row.caption);
            if (*row.shortCut != '\0') action->setShortcut(QKeySequence(row.shortCut));
            QObject::connect(action, &QAction::triggered, &form_,
                             [click, action] { RunGuarded([&] { click(action); }); });
        }
        if (row.picture >= 0) {
            action->setIcon(MenuPicture(row.picture));
            action->setIconVisibleInMenu(true);
        }
        action->setObjectName(row.name);
        items_[row.name] = action;
    }

private:
    TMainForm& form_;
    std::map<std::string, QAction*>& items_;
    std::map<std::string, QMenu*> menus_;
};

}  // namespace

void TMainForm::BuildMainMenu() {
    MenuBuilder menu(*this, menuItems_);
    for (const MenuRow& row : LeadingRows) menu.Add(row, HandlerClick(*this, row.handler));
    for (const CommandRow& command : CommandRows())
        menu.Add({command.parent, command.name, command.caption, "", command.picture, None, command.IsMenu()},
                 CommandClick(*this, command));
    for (const MenuRow& row : TrailingRows) menu.Add(row, HandlerClick(*this, row.handler));
}

QAction* TMainForm::MenuItem(const std::string& name) const { return menuItems_.at(name); }

}  // namespace quorvane
