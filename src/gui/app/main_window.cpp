/*
 * Builds the main window: a fixed tool bar of command buttons, a tab bar over an MDI area of
 * children, and the about, export, configuration and report dialogs. Each child gets a tab whose
 * data points to its subwindow. A tab change activates the child, and activating a child selects
 * its tab. UpdateToolbarState runs after each add, close and activation; it enables the buttons by
 * the active child and then calls UpdateMenuState. Opening a file brings forward a view already
 * holding it, or else loads the file with progress and adds a maximized view.
 */
#include "main_window.h"

#include "about_form.h"
#include "application.h"
#include "config/configuration_window.h"
#include "device/device_locator.h"
#include "export/export_wizard_form.h"
#include "import_runner.h"
#include "model/errors.h"
#include "model/version.h"
#include "power_quality_form.h"
#include "report/report_wizard.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A dynamic property that marks the device locator's child, so DeviceLocator can find it among the
// subwindows.
const char kChildKindProperty[] = "gridscopeChildKind";
const QString kLocatorKind = QStringLiteral("TDeviceLocator");

} // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainWindow"));
    setWindowTitle(CaptionText());
    setWindowIcon(QIcon(QStringLiteral(":/art/app_icon.svg")));
    setMinimumSize(623, 540);
    resize(1100, 760);

    toolbarMainWindow_ = addToolBar(QStringLiteral("Main"));
    toolbarMainWindow_->setObjectName(QStringLiteral("toolbarMainWindow"));
    toolbarMainWindow_->setMovable(false);
    toolbarMainWindow_->setFloatable(false);
    toolbarMainWindow_->setIconSize(QSize(48, 48));
    toolbarMainWindow_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The tool bar's own show/hide entry is disabled; the View menu's Tool Bar action does that
    // job instead.
    toolbarMainWindow_->toggleViewAction()->setEnabled(false);

    toolButtonOpenFile_ = AddToolButton(QStringLiteral("toolButtonOpenFile"), QStringLiteral("Open File"), QStringLiteral("open_file"));
    toolButtonLocateDevices_ = AddToolButton(QStringLiteral("toolButtonLocateDevices"), QStringLiteral("Locate Devices"), QStringLiteral("locate_devices"));
    toolButtonCreateReport_ = AddToolButton(QStringLiteral("toolButtonCreateReport"), QStringLiteral("Create Report"), QStringLiteral("create_report"));
    toolButtonExport_ = AddToolButton(QStringLiteral("toolButtonExport"), QStringLiteral("Export"), QStringLiteral("export"));
    toolButtonConfiguration_ = AddToolButton(QStringLiteral("toolButtonConfiguration"), QStringLiteral("Configuration"), QStringLiteral("configuration"));
    toolButtonHelp_ = AddToolButton(QStringLiteral("toolButtonHelp"), QStringLiteral("Help"), QStringLiteral("help"));
    toolButtonAbout_ = AddToolButton(QStringLiteral("toolButtonAbout"), QStringLiteral("About"), QStringLiteral("about"));
    // Help has no content yet; the button stays hidden until it does.
    for (QAction* action : toolbarMainWindow_->actions())
        if (toolbarMainWindow_->widgetForAction(action) == toolButtonHelp_)
            action->setVisible(false);

    connect(toolButtonOpenFile_, &QToolButton::clicked, this, &TMainWindow::toolButtonOpenFileClick);
    connect(toolButtonLocateDevices_, &QToolButton::clicked, this, &TMainWindow::toolButtonLocateDevicesClick);
    connect(toolButtonCreateReport_, &QToolButton::clicked, this, &TMainWindow::toolButtonCreateReportClick);
    connect(toolButtonExport_, &QToolButton::clicked, this, &TMainWindow::toolButtonExportClick);
    connect(toolButtonConfiguration_, &QToolButton::clicked, this, &TMainWindow::toolButtonConfigurationClick);
    connect(toolButtonAbout_, &QToolButton::clicked, this, &TMainWindow::toolButtonAboutClick);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A bare tab bar with no pages: each tab's data holds its subwindow, and UpdateToolbarState
    // hides the bar while there are no tabs.
    tabControlSet_ = new QTabBar(central);
    tabControlSet_->setObjectName(QStringLiteral("tabControlSet"));
    tabControlSet_->setExpanding(false);
    tabControlSet_->setElideMode(Qt::ElideRight);
    tabControlSet_->setDocumentMode(true);
    tabControlSet_->setUsesScrollButtons(true);
    tabControlSet_->setVisible(false);
    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(tabControlSet_);
    layout->addWidget(mdiArea_, 1);
    setCentralWidget(central);

    connect(tabControlSet_, &QTabBar::currentChanged, this, &TMainWindow::tabControlSetChange);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TMainWindow::onMDIChildFormActivate);

    aboutForm_ = new TAboutForm(this);
    exportWizard_ = new TExportWizardForm(this);
    configurationWindow_ = new TConfigurationWindow(this);
    reportWizard_ = new TReportWizard(this);
    reportWizard_->SetConfigurationWindow(configurationWindow_);
    // Errors from opening a file go through this callable and show at once in a modal box.
    reportError_ = [this](const QString& message) { QMessageBox::critical(this, QStringLiteral("Error"), message); };
    BuildMenus();
    setAcceptDrops(true);
    RestoreSettings();
    // This runs last, once the buttons, the tab bar and the menus it touches all exist.
    UpdateToolbarState();
}

TMainWindow::~TMainWindow()
{
    // Before the views it watches, so that their going finds no wizard to tell.
    delete exportWizard_;
    // Nulled so that handlers which test exportWizard_, such as onMDIChildFormActivate, skip it if
    // they run during teardown.
    exportWizard_ = nullptr;
    // A running report build reads a view's recording: it stops before the views go.
    delete reportWizard_;
    // Nulled for the same reason; onMDIChildFormActivate tests reportWizard_ before using it.
    reportWizard_ = nullptr;
    // The children outlive this part of the object; their signals must not reach it.
    mdiArea_->disconnect(this);
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        // This also cuts the destroyed handlers added in AddChild, which would touch the tab bar,
        // and the filter removal keeps a child's Close event away from onMDIChildFormClose.
        window->disconnect(this);
        window->removeEventFilter(this);
    }
}

QString TMainWindow::CaptionText()
{
    return QStringLiteral("Voltara Power Analyzer Version: ") + GridScopeVersion();
}

QToolButton* TMainWindow::AddToolButton(const QString& objectName, const QString& caption, const QString& icon)
{
    auto* button = new QToolButton(toolbarMainWindow_);
    button->setObjectName(objectName);
    button->setText(caption);
    // The icon name picks an SVG from the toolbar resources: 'export' loads
    // ':/art/toolbar/export.svg'.
    button->setIcon(QIcon(QStringLiteral(":/art/toolbar/%1.svg").arg(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(79, 68);
    button->setToolTip(caption);
    toolbarMainWindow_->addWidget(button);
    return button;
}

QToolButton* TMainWindow::ToolButton(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName);
}

void TMainWindow::toolButtonOpenFileClick()
{
    const QString filter = QStringLiteral("Comma Separated Values (*.csv *.CSV);;Power Quality Files (*.pqa *.PQA);;"
                                          "All Files (*.pqa *.csv *.PQA *.CSV)");
    QString selected = QStringLiteral("All Files (*.pqa *.csv *.PQA *.CSV)");
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), lastFolder_, filter, &selected);
    // A cancelled dialog returns an empty path, which leaves the last folder and the open views as
    // they were.
    if (path.isEmpty())
        return;
    // The next open dialog starts in this file's folder.
    SetLastFolder(QFileInfo(path).absolutePath());
    OpenRecordingFile(path);
}

TPowerQualityForm* TMainWindow::OpenRecordingFile(const QString& path)
{
    // A file that is already open is brought forward rather than loaded twice, and it still moves
    // to the front of the recent list.
    if (TPowerQualityForm* open = FindOpenRecording(path)) {
        // The view's parent is the QMdiSubWindow that AddChild created for it.
        auto* window = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        window->show();
        mdiArea_->setActiveSubWindow(window);
        AddRecentFile(path);
        return open;
    }
    VOpenedRecording opened;
    try {
        opened = OpenWithProgress(this, path);
    } catch (const VCancelled&) {
        // Cancelling is silent; both this path and a reported error return nullptr. Exceptions
        // that are not VError leave this function.
        return nullptr;
    } catch (const VError& error) {
        reportError_(error.Message());
        return nullptr;
    }

    const QString title = QFileInfo(path).fileName();
    auto* view = new TPowerQualityForm();
    view->setWindowTitle(title);
    // The canonical path is empty if the file no longer exists by this point.
    view->setProperty("gridscopeFile", QFileInfo(path).canonicalFilePath());
    view->SetPowerQuality(std::move(opened.recording));
    view->FillView();
    QMdiSubWindow* window = AddChild(view, title);
    // Restored later, the child keeps a size its charts can use rather than its smallest. It may
    // have come up maximized already, after a maximized child: sized so, it would stay small.
    if (window->isMaximized())
        window->showNormal();
    const QSize area = mdiArea_->viewport()->size();
    // An 800 x 600 viewport gives 600 x 450, grown to the window's minimum size hint if that is
    // larger. This becomes the normal size the child returns to when it is later restored.
    window->resize(QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(window->minimumSizeHint()));
    window->showMaximized();
    // Diagnostics are shown only after the new view is up and maximized.
    view->ShowImportDiagnostics(opened.diagnostics);
    AddRecentFile(path);
    return view;
}

QMdiSubWindow* TMainWindow::AddChild(QWidget* child, const QString& title)
{
    QMdiSubWindow* window = mdiArea_->addSubWindow(child);
    // When the child closes, its subwindow is deleted, which fires destroyed and so reaches the
    // tab-removal handler below.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setWindowIcon(windowIcon());
    // The filter lets eventFilter see the subwindow's Close event and call onMDIChildFormClose.
    window->installEventFilter(this);
    const int tab = tabControlSet_->addTab(title);
    // The tab's data holds the subwindow pointer; TabOf and tabControlSetChange use it to map
    // between tabs and children.
    tabControlSet_->setTabData(tab, QVariant::fromValue(static_cast<QObject*>(window)));
    tabControlSet_->setTabToolTip(tab, title);
    // This also covers children that go without a Close event. When the Close path has already
    // removed the tab, TabOf returns -1 and nothing more is removed.
    connect(window, &QObject::destroyed, this, [this, window] {
        const int at = TabOf(window);
        if (at >= 0)
            tabControlSet_->removeTab(at);
        UpdateToolbarState();
    });
    tabControlSet_->setCurrentIndex(tab);
    window->show();
    // Activation is done directly as well, because setCurrentIndex emits nothing when the new tab
    // is already current, as with the first tab added.
    mdiArea_->setActiveSubWindow(window);
    UpdateToolbarState();
    return window;
}

int TMainWindow::TabOf(QMdiSubWindow* window) const
{
    for (int i = 0; i < tabControlSet_->count(); ++i)
        if (tabControlSet_->tabData(i).value<QObject*>() == window)
            return i;
    // Returns -1 when no tab holds this window.
    return -1;
}

void TMainWindow::tabControlSetChange(int index)
{
    // -1 arrives when the last tab is removed.
    if (index < 0)
        return;
    auto* window = qobject_cast<QMdiSubWindow*>(tabControlSet_->tabData(index).value<QObject*>());
    // Skipped when the child is already active, which also keeps the tab bar and the MDI area from
    // triggering each other again.
    if (window && mdiArea_->activeSubWindow() != window) {
        window->show();
        mdiArea_->setActiveSubWindow(window);
    }
}

void TMainWindow::onMDIChildFormActivate(QMdiSubWindow* window)
{
    if (window) {
        const int at = TabOf(window);
        if (at >= 0 && tabControlSet_->currentIndex() != at) {
            // Blocked, so that selecting the tab does not call tabControlSetChange back.
            const QSignalBlocker block(tabControlSet_);
            tabControlSet_->setCurrentIndex(at);
        }
        // An open export wizard follows the active recording.
        auto* view = qobject_cast<TPowerQualityForm*>(window->widget());
        // The wizard is retargeted only when the newly active view holds a different recording,
        // and the call passes false for bringForward.
        if (exportWizard_ && exportWizard_->isVisible() && view && view->GetPowerQuality() &&
            exportWizard_->Recording() != view->GetPowerQuality())
            TargetExportWizard(view, false);
    }
    // The report wizard follows only recordings whose ReportFlag is set; otherwise it keeps the
    // one it had.
    if (reportWizard_)
        if (TPowerQualityForm* view = ActiveRecordingView(); view && view->GetPowerQuality() && view->GetPowerQuality()->ReportFlag())
            reportWizard_->FollowRecording(view->GetPowerQuality(), view);
    // This also runs when window is null, for instance after the last child is deactivated, so the
    // buttons go disabled.
    UpdateToolbarState();
}

void TMainWindow::onMDIChildFormClose(QMdiSubWindow* window)
{
    // eventFilter calls this on the subwindow's Close event. The destroyed handler from AddChild
    // then finds no tab left to remove.
    const int at = TabOf(window);
    if (at >= 0)
        tabControlSet_->removeTab(at);
    UpdateToolbarState();
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Tool bar key handling comes first and consumes the events it handles.
    if (ToolBarKey(watched, event))
        return true;
    if (event->type() == QEvent::Close)
        if (auto* window = qobject_cast<QMdiSubWindow*>(watched))
            onMDIChildFormClose(window);
    return QMainWindow::eventFilter(watched, event);
}

TPowerQualityForm* TMainWindow::ActiveRecordingView() const
{
    QMdiSubWindow* window = mdiArea_->activeSubWindow();
    return window ? qobject_cast<TPowerQualityForm*>(window->widget()) : nullptr;
}

QWidget* TMainWindow::DeviceLocator() const
{
    // The child is found by the kind property rather than by type or title, and the locator's
    // button reuses the one found, so only one locator is opened.
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (window->widget() && window->widget()->property(kChildKindProperty).toString() == kLocatorKind)
            return window->widget();
    return nullptr;
}

void TMainWindow::UpdateToolbarState()
{
    bool report = false;
    bool exportable = false;
    if (QMdiSubWindow* window = mdiArea_->activeSubWindow()) {
        if (auto* view = qobject_cast<TPowerQualityForm*>(window->widget())) {
            if (const VPowerQuality* recording = view->GetPowerQuality()) {
                // Export needs only a loaded recording, while a report also needs the recording's
                // ReportFlag.
                report = recording->ReportFlag();
                exportable = true;
            }
        }
    }
    const bool anyTab = tabControlSet_->count() > 0;
    tabControlSet_->setVisible(anyTab);
    toolButtonCreateReport_->setEnabled(anyTab && report);
    toolButtonExport_->setEnabled(anyTab && exportable);
    // These buttons are always enabled. UpdateMenuState then copies every button's state into the
    // menus.
    toolButtonLocateDevices_->setEnabled(true);
    toolButtonOpenFile_->setEnabled(true);
    toolButtonConfiguration_->setEnabled(true);
    toolButtonAbout_->setEnabled(true);
    UpdateMenuState();
}

void TMainWindow::toolButtonLocateDevicesClick()
{
    if (QWidget* locator = DeviceLocator()) {
        auto* window = qobject_cast<QMdiSubWindow*>(locator->parentWidget());
        // showNormal brings a minimized or maximized locator back to normal size before it is
        // raised and activated.
        window->showNormal();
        window->raise();
        mdiArea_->setActiveSubWindow(window);
        return;
    }
    // Paths the locator hands back go through OpenRecordingFile, so those files get tabs and join
    // the recent list like any other.
    auto* locator = new TDeviceLocator([this](const QString& path) { OpenRecordingFile(path); });
    locator->setObjectName(QStringLiteral("TDeviceLocator"));
    locator->setProperty(kChildKindProperty, kLocatorKind);
    locator->setWindowTitle(QStringLiteral("Device Locator"));
    locator->resize(640, 420);
    AddChild(locator, QStringLiteral("Device Locator"));
}

void TMainWindow::toolButtonCreateReportClick()
{
    TPowerQualityForm* view = ActiveRecordingView();
    // These guards repeat the button's enabled rule, because the File menu entry can also call
    // this handler.
    if (!view || !view->GetPowerQuality() || !view->GetPowerQuality()->ReportFlag())
        return;
    reportWizard_->SetRecording(view->GetPowerQuality(), view);
    reportWizard_->ShowWizard();
}

void TMainWindow::toolButtonExportClick()
{
    TPowerQualityForm* view = ActiveRecordingView();
    if (!view || !view->GetPowerQuality())
        return;
    TargetExportWizard(view, true);
}

void TMainWindow::TargetExportWizard(TPowerQualityForm* view, bool bringForward)
{
    // The wizard receives the view's recording, chart manager and title before its selection is
    // reset and it is shown.
    exportWizard_->SetRecording(view->GetPowerQuality(), view);
    exportWizard_->SetChartManager(view->ChartManager());
    exportWizard_->SetDocumentName(view->windowTitle());
    exportWizard_->ResetSelection();
    exportWizard_->ShowWizard(bringForward);
}

void TMainWindow::toolButtonConfigurationClick()
{
    // The configuration window always opens on the company page and runs modally through exec.
    configurationWindow_->ShowPage(TConfigurationWindow::CompanyPage);
    configurationWindow_->exec();
}

void TMainWindow::toolButtonAboutClick()
{
    // The one about box is modeless: if it is already open, show, raise and activateWindow bring
    // it forward.
    aboutForm_->show();
    aboutForm_->raise();
    aboutForm_->activateWindow();
}
