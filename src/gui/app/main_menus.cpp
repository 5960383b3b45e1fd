// The main window's menu bar: the tool bar's commands with their shortcuts, recent files and the
// child windows.
#include "gui_settings.h"
#include "main_window.h"
#include "power_quality_form.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kRecentFilesKey = QStringLiteral("RecentFiles/files");

// Two spellings of one path give the same key. The path is made absolute against the current
// folder, then '.', '..' and doubled separators are removed. Symbolic links are not resolved, so
// two links to one file stay two entries.
QString SameFileKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The object name lets MenuAction and UpdateMenuState find an action with findChild; an empty
// shortcut leaves the action without one.
QAction* AddAction(QMenu* menu, const char* name, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

// Drops every entry naming the same file, puts the new one first, then trims from the end. With
// list [a, b, c], path b and limit 2, removal gives [a, c], prepending gives [b, a, c] and
// trimming gives [b, a]. A limit of 0 empties the list.
QStringList PushRecentFile(QStringList list, const QString& path, int limit)
{
    const QString key = SameFileKey(path);
    list.removeIf([&key](const QString& entry) { return SameFileKey(entry) == key; });
    // The stored entry is the cleaned key, not the path as given.
    list.prepend(key);
    while (list.size() > limit)
        list.removeLast();
    return list;
}

void TMainWindow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    connect(AddAction(file, "actionOpenFile", QStringLiteral("&Open File..."), QKeySequence::Open), &QAction::triggered, this,
            &TMainWindow::toolButtonOpenFileClick);
    // The submenu is rebuilt from the stored list each time it is about to open.
    menuRecentFiles_ = file->addMenu(QStringLiteral("Open &Recent"));
    menuRecentFiles_->setObjectName(QStringLiteral("menuRecentFiles"));
    connect(menuRecentFiles_, &QMenu::aboutToShow, this, &TMainWindow::FillRecentFilesMenu);
    file->addSeparator();
    connect(AddAction(file, "actionLocateDevices", QStringLiteral("&Locate Devices")), &QAction::triggered, this,
            &TMainWindow::toolButtonLocateDevicesClick);
    connect(AddAction(file, "actionCreateReport", QStringLiteral("Create &Report...")), &QAction::triggered, this,
            &TMainWindow::toolButtonCreateReportClick);
    connect(AddAction(file, "actionExport", QStringLiteral("&Export...")), &QAction::triggered, this,
            &TMainWindow::toolButtonExportClick);
    file->addSeparator();
    connect(AddAction(file, "actionConfiguration", QStringLiteral("&Configuration...")), &QAction::triggered, this,
            &TMainWindow::toolButtonConfigurationClick);
    file->addSeparator();
    connect(AddAction(file, "actionClose", QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W)), &QAction::triggered,
            this, &TMainWindow::CloseActiveChild);
    QAction* quit = AddAction(file, "actionQuit", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // This is connected to close rather than to quitting outright, so it goes through the main
    // window's close handling.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    menuView_ = bar->addMenu(QStringLiteral("&View"));
    menuView_->setObjectName(QStringLiteral("menuView"));
    QAction* toolBar = AddAction(menuView_, "actionToolBar", QStringLiteral("&Tool Bar"));
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    connect(toolBar, &QAction::toggled, toolbarMainWindow_, &QToolBar::setVisible);
    connect(AddAction(menuView_, "actionFocusToolBar", QStringLiteral("&Go to Tool Bar"), QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, &TMainWindow::FocusToolBar);
    menuView_->addSeparator();
    const struct {
        const char* name;
        const char* caption;
        TPowerQualityForm::Page page;
    } pages[] = {
        {"actionPageSummary", "&Summary", TPowerQualityForm::kSummary},
        {"actionPageParameters", "&Parameters", TPowerQualityForm::kParameters},
        {"actionPageEvents", "&Events", TPowerQualityForm::kEvents},
        {"actionPageMeasurements", "&Measurements", TPowerQualityForm::kMeasurements},
        {"actionPageTrends", "T&rends", TPowerQualityForm::kTrends},
    };
    for (const auto& page : pages) {
        QAction* action = AddAction(menuView_, page.name, QString::fromLatin1(page.caption),
                                    QKeySequence(Qt::CTRL | (Qt::Key_1 + int(page.page))));
        // The page number kept in data marks these as page actions for UpdateMenuState, which
        // enables each one by the active view's page visibility.
        action->setData(int(page.page));
        connect(action, &QAction::triggered, this, [this, p = page.page] {
            // The active view is looked up when the action fires; with no recording view, or with
            // the page hidden, nothing happens.
            if (TPowerQualityForm* view = ActiveRecordingView(); view && view->IsPageVisible(p))
                view->ShowPage(p);
        });
    }

    menuWindow_ = bar->addMenu(QStringLiteral("&Window"));
    menuWindow_->setObjectName(QStringLiteral("menuWindow"));
    connect(menuWindow_, &QMenu::aboutToShow, this, &TMainWindow::FillWindowMenu);
    // Filled once now, so MenuAction can find the Window entries before the menu is first opened.
    FillWindowMenu();

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    connect(AddAction(help, "actionAbout", QStringLiteral("&About"), QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            &TMainWindow::toolButtonAboutClick);

    // The tool buttons take the keyboard focus; arrows move along the bar.
    for (QToolButton* button : toolbarMainWindow_->findChildren<QToolButton*>()) {
        // Only buttons named with this prefix are changed; any other button inside the bar is left
        // alone.
        if (button->objectName().startsWith(QLatin1String("toolButton"))) {
            button->setFocusPolicy(Qt::TabFocus);
            // Key events on these buttons reach eventFilter, which passes them to ToolBarKey
            // first.
            button->installEventFilter(this);
        }
    }
    FillRecentFilesMenu();
}

QAction* TMainWindow::MenuAction(const QString& objectName) const
{
    // The Window menu's actions exist only after a fill, so an empty menu is filled here so that a
    // lookup by name can succeed. const_cast is needed because filling changes the menu.
    if (menuWindow_ && menuWindow_->isEmpty())
        const_cast<TMainWindow*>(this)->FillWindowMenu();
    // The search covers the whole menu bar, so an object name must be unique across all menus.
    return menuBar()->findChild<QAction*>(objectName);
}

void TMainWindow::UpdateMenuState()
{
    // This does nothing until BuildMenus has created the View menu.
    if (!menuView_)
        return;
    const struct {
        const char* action;
        QToolButton* button;
    } mirrored[] = {
        {"actionOpenFile", toolButtonOpenFile_},       {"actionLocateDevices", toolButtonLocateDevices_},
        {"actionCreateReport", toolButtonCreateReport_}, {"actionExport", toolButtonExport_},
        {"actionConfiguration", toolButtonConfiguration_}, {"actionAbout", toolButtonAbout_},
    };
    // Each menu entry copies the enabled state of the tool button it mirrors, so callers need to
    // set only the buttons.
    for (const auto& m : mirrored)
        if (QAction* action = menuBar()->findChild<QAction*>(QString::fromLatin1(m.action)))
            action->setEnabled(m.button->isEnabled());
    if (QAction* close = menuBar()->findChild<QAction*>(QStringLiteral("actionClose")))
        close->setEnabled(mdiArea_->activeSubWindow() != nullptr);
    // The arranging commands (the first entries of the Window menu) while there is a child.
    const QList<QAction*> windowActions = menuWindow_->actions();
    // windowCommandCount_ is the number of arranging commands, separator included, recorded by the
    // last FillWindowMenu. The list of windows after them is left as it is.
    for (int i = 0; i < windowCommandCount_ && i < windowActions.size(); ++i)
        windowActions[i]->setEnabled(!mdiArea_->subWindowList().isEmpty());
    TPowerQualityForm* view = ActiveRecordingView();
    for (QAction* action : menuView_->actions())
        if (action->data().isValid())
            action->setEnabled(view && view->IsPageVisible(TPowerQualityForm::Page(action->data().toInt())));
}

QStringList TMainWindow::RecentFiles() const
{
    // Returns at most kRecentFileCount entries even if more are stored; a missing key gives an
    // empty list.
    return VGuiSettings().value(kRecentFilesKey).toStringList().mid(0, kRecentFileCount);
}

void TMainWindow::AddRecentFile(const QString& path)
{
    VGuiSettings().setValue(kRecentFilesKey, PushRecentFile(RecentFiles(), path, kRecentFileCount));
    RefillRecentFilesMenuLater();
}

void TMainWindow::RemoveRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    const QString key = SameFileKey(path);
    // Entries are matched by the same key as in PushRecentFile, so an entry stored under another
    // spelling of the path is removed too.
    files.removeIf([&key](const QString& entry) { return SameFileKey(entry) == key; });
    VGuiSettings().setValue(kRecentFilesKey, files);
    RefillRecentFilesMenuLater();
}

void TMainWindow::RefillRecentFilesMenuLater()
{
    // Often called from one of the menu's own entries, which must not be deleted under it.
    QMetaObject::invokeMethod(this, &TMainWindow::FillRecentFilesMenu, Qt::QueuedConnection);
}

void TMainWindow::FillRecentFilesMenu()
{
    // clear deletes the actions the menu owns, and with them their connections to the lambdas
    // below.
    menuRecentFiles_->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        // Numbered 1..9, 0 for the tenth, as mnemonics.
        const QString number = i < 9 ? QString::number(i + 1) : QStringLiteral("0");
        QAction* action = menuRecentFiles_->addAction(QStringLiteral("&%1 %2").arg(number, QFileInfo(path).fileName()));
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] {
            // An entry is dropped only when opening fails and the file no longer exists. A file
            // that exists but cannot be read, or whose opening was cancelled, stays listed.
            if (!OpenRecordingFile(path) && !QFileInfo::exists(path))
                RemoveRecentFile(path);
        });
    }
    // An empty list leaves the submenu disabled, with no entries and no Clear List command.
    menuRecentFiles_->setEnabled(!files.isEmpty());
    if (!files.isEmpty()) {
        menuRecentFiles_->addSeparator();
        QAction* clear = menuRecentFiles_->addAction(QStringLiteral("&Clear List"));
        clear->setObjectName(QStringLiteral("actionClearRecentFiles"));
        connect(clear, &QAction::triggered, this, [this] {
            // Removing the key makes RecentFiles return an empty list.
            VGuiSettings().remove(kRecentFilesKey);
            RefillRecentFilesMenuLater();
        });
    }
}

void TMainWindow::FillWindowMenu()
{
    // Rebuilt from the current children each time, so titles, order and the check mark on the
    // active child are up to date.
    menuWindow_->clear();
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    // A maximized child would stay over the others: arranging restores every child first.
    auto restoreAll = [this] {
        // Only maximized or minimized children are restored, so children already in normal state
        // keep their geometry.
        for (QMdiSubWindow* window : mdiArea_->subWindowList())
            if (window->isMaximized() || window->isMinimized())
                window->showNormal();
    };
    connect(AddAction(menuWindow_, "actionTile", QStringLiteral("&Tile")), &QAction::triggered, this, [this, restoreAll] {
        restoreAll();
        mdiArea_->tileSubWindows();
    });
    connect(AddAction(menuWindow_, "actionCascade", QStringLiteral("&Cascade")), &QAction::triggered, this,
            [this, restoreAll] {
                restoreAll();
                mdiArea_->cascadeSubWindows();
            });
    menuWindow_->addSeparator();
    connect(AddAction(menuWindow_, "actionNextWindow", QStringLiteral("Ne&xt"), QKeySequence(Qt::CTRL | Qt::Key_F6)),
            &QAction::triggered, mdiArea_, &QMdiArea::activateNextSubWindow);
    connect(AddAction(menuWindow_, "actionPreviousWindow", QStringLiteral("Pre&vious"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6)),
            &QAction::triggered, mdiArea_, &QMdiArea::activatePreviousSubWindow);
    connect(AddAction(menuWindow_, "actionCloseAll", QStringLiteral("Close &All")), &QAction::triggered, mdiArea_,
            &QMdiArea::closeAllSubWindows);
    // With no child open, every arranging command starts disabled.
    for (QAction* action : menuWindow_->actions())
        action->setEnabled(!windows.isEmpty());
    // This is counted before any window entries are added, so it covers exactly the arranging
    // commands and their separator.
    windowCommandCount_ = int(menuWindow_->actions().size());
    if (windows.isEmpty())
        return;
    menuWindow_->addSeparator();
    // Entries follow subWindowList's order and are numbered from 1, with the active child checked.
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QAction* action = menuWindow_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
        action->setCheckable(true);
        action->setChecked(window == mdiArea_->activeSubWindow());
        connect(action, &QAction::triggered, this, [this, window] {
            // show comes first, so a hidden child reappears before it is activated.
            window->show();
            mdiArea_->setActiveSubWindow(window);
        });
    }
}
