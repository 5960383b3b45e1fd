#pragma once

#include <QMainWindow>
#include <functional>

class QAction;
class QMenu;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QToolButton;
class TAboutForm;
class TConfigurationWindow;
class TExportWizardForm;
class TPowerQualityForm;
class TReportWizard;

// The application's frame: the tool bar, one tab per child window and the MDI area that holds
// the recording views and the device locator.
class TMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    static QString CaptionText();

    // Opens a recording in a new view, or brings forward the view that already shows this file.
    // A file no reader accepts or a malformed one shows the reader's error and leaves no view.
    // Returns the view, or nullptr.
    TPowerQualityForm* OpenRecordingFile(const QString& path);
    // Most recent first, at most kRecentFileCount.
    QStringList RecentFiles() const;
    static constexpr int kRecentFileCount = 10;
    QString LastFolder() const { return lastFolder_; }
    // The menu bar's commands by object name, e.g. "actionOpenFile"; nullptr when there is none.
    QAction* MenuAction(const QString& objectName) const;
    QMenu* RecentFilesMenu() const { return menuRecentFiles_; }
    void UpdateToolbarState();

    // Where errors go; a message box unless a test replaces it.
    void SetErrorReporter(std::function<void(const QString&)> reporter) { reportError_ = std::move(reporter); }

    QTabBar* TabBar() const { return tabControlSet_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    QToolButton* ToolButton(const QString& objectName) const;
    TPowerQualityForm* ActiveRecordingView() const;
    QWidget* DeviceLocator() const;
    TExportWizardForm* ExportWizard() const { return exportWizard_; }
    TReportWizard* ReportWizard() const { return reportWizard_; }
    TConfigurationWindow* ConfigurationWindow() const { return configurationWindow_; }

public Q_SLOTS:
    void toolButtonOpenFileClick();
    void toolButtonLocateDevicesClick();
    void toolButtonCreateReportClick();
    void toolButtonExportClick();
    void toolButtonConfigurationClick();
    void toolButtonAboutClick();

    void CloseActiveChild();
    void FocusToolBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QToolButton* AddToolButton(const QString& objectName, const QString& caption, const QString& icon);
    QMdiSubWindow* AddChild(QWidget* child, const QString& title);
    void tabControlSetChange(int index);
    void onMDIChildFormActivate(QMdiSubWindow* window);
    void onMDIChildFormClose(QMdiSubWindow* window);
    int TabOf(QMdiSubWindow* window) const;
    TPowerQualityForm* FindOpenRecording(const QString& path) const;
    void TargetExportWizard(TPowerQualityForm* view, bool bringForward);
    // The menu bar (main_menus.cpp): the tool bar's commands, recent files, windows.
    void BuildMenus();
    void UpdateMenuState();
    void FillRecentFilesMenu();
    void RefillRecentFilesMenuLater();
    void FillWindowMenu();
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);
    // Window geometry and the last folder, kept between runs (main_window_state.cpp).
    void RestoreSettings();
    void SaveSettings() const;
    void SetLastFolder(const QString& folder);
    bool ToolBarKey(QObject* watched, QEvent* event);

    QToolBar* toolbarMainWindow_ = nullptr;
    QToolButton* toolButtonOpenFile_ = nullptr;
    QToolButton* toolButtonLocateDevices_ = nullptr;
    QToolButton* toolButtonCreateReport_ = nullptr;
    QToolButton* toolButtonExport_ = nullptr;
    QToolButton* toolButtonConfiguration_ = nullptr;
    QToolButton* toolButtonHelp_ = nullptr;
    QToolButton* toolButtonAbout_ = nullptr;
    QTabBar* tabControlSet_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    TAboutForm* aboutForm_ = nullptr;
    TExportWizardForm* exportWizard_ = nullptr;
    TReportWizard* reportWizard_ = nullptr;
    TConfigurationWindow* configurationWindow_ = nullptr;
    QString lastFolder_;
    QMenu* menuRecentFiles_ = nullptr;
    QMenu* menuWindow_ = nullptr;
    QMenu* menuView_ = nullptr;
    int windowCommandCount_ = 0;
    std::function<void(const QString&)> reportError_;
};
