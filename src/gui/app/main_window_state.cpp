// What the main window keeps between runs, files dropped on it and keyboard access to its tool
// bar.
#include "gui_settings.h"
#include "main_window.h"
#include "power_quality_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kStateKey = QStringLiteral("MainWindow/state");
const QString kLastFolderKey = QStringLiteral("MainWindow/lastFolder");

// All or nothing: null data, no URLs, or any URL that is not a local file gives an empty list. A
// drop with one local file and one web link is therefore refused entirely.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

void TMainWindow::RestoreSettings()
{
    const VGuiSettings settings;
    // Restores geometry only when it was saved, so a first run keeps the default geometry.
    if (settings.contains(kGeometryKey))
        restoreGeometry(settings.value(kGeometryKey).toByteArray());
    if (settings.contains(kStateKey))
        restoreState(settings.value(kStateKey).toByteArray());
    // The state may have hidden the tool bar; its menu entry says so.
    if (QAction* toolBar = MenuAction(QStringLiteral("actionToolBar"))) {
        // Blocks signals so that setChecked does not emit toggled to whatever is connected to the
        // menu entry.
        const QSignalBlocker block(toolBar);
        // isHidden is used rather than isVisible, because isVisible is false for every widget
        // before the window is shown.
        toolBar->setChecked(!toolbarMainWindow_->isHidden());
    }
    lastFolder_ = settings.value(kLastFolderKey).toString();
}

void TMainWindow::SaveSettings() const
{
    VGuiSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kStateKey, saveState());
    settings.setValue(kLastFolderKey, lastFolder_);
}

void TMainWindow::SetLastFolder(const QString& folder)
{
    lastFolder_ = folder;
    // Written to the settings at once, not only in SaveSettings when the window closes.
    VGuiSettings().setValue(kLastFolderKey, lastFolder_);
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QMainWindow::closeEvent(event);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is accepted only when DroppedFiles would yield at least one file, which matches
    // what dropEvent opens.
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Each file is opened in turn. OpenRecordingFile reports its own errors and brings forward a
    // file that is already open.
    for (const QString& file : files)
        OpenRecordingFile(file);
}

TPowerQualityForm* TMainWindow::FindOpenRecording(const QString& path) const
{
    // A path that does not exist gives an empty canonical path and no match. Views match only when
    // their file property holds the same canonical path.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (auto* view = qobject_cast<TPowerQualityForm*>(window->widget()))
            if (view->property("gridscopeFile").toString() == canonical)
                return view;
    return nullptr;
}

void TMainWindow::CloseActiveChild()
{
    if (QMdiSubWindow* window = mdiArea_->activeSubWindow())
        window->close();
}

void TMainWindow::FocusToolBar()
{
    // Shows the tool bar if it is hidden, so focus has somewhere to land.
    if (!toolbarMainWindow_->isVisible())
        toolbarMainWindow_->show();
    for (QToolButton* button : toolbarMainWindow_->findChildren<QToolButton*>())
        if (button->isVisible() && button->isEnabled() && button->focusPolicy() != Qt::NoFocus) {
            button->setFocus(Qt::ShortcutFocusReason);
            return;
        }
}

bool TMainWindow::ToolBarKey(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    // Only key presses on buttons directly in the tool bar are handled. Everything else returns
    // false and passes on.
    if (!button || button->parentWidget() != toolbarMainWindow_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        button->click();
        return true;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    QList<QToolButton*> buttons;
    // Buttons are collected in action order, skipping hidden actions and disabled buttons.
    for (QAction* action : toolbarMainWindow_->actions())
        if (auto* b = qobject_cast<QToolButton*>(toolbarMainWindow_->widgetForAction(action)))
            if (action->isVisible() && b->isEnabled())
                buttons << b;
    const qsizetype at = buttons.indexOf(button);
    // The focused button can be missing from the list when it is disabled or its action is hidden.
    if (at < 0 || buttons.isEmpty())
        return false;
    // Left adds size - 1, which wraps backward under the modulo. With 5 buttons, Left from 0 goes
    // to (0 + 4) % 5 = 4, and Right from 4 goes to 0.
    const qsizetype step = key == Qt::Key_Right ? 1 : buttons.size() - 1;
    buttons[(at + step) % buttons.size()]->setFocus(Qt::TabFocusReason);
    return true;
}
