/*
 * Drives the main window through Google Test fixtures that open sample recordings, feed it broken,
 * unknown and dropped files, and check its tabs, tool buttons, menus, recent files, saved settings
 * and layout. The sample recordings are written once per suite into a shared temporary folder.
 * Each window test then starts from cleared settings with a fresh, shown window whose error
 * reporter appends to errors_, so messages can be compared as text. Outcomes are read through the
 * window's accessors: tab bar, MDI area, tool buttons and menu actions looked up by object name.
 * After a view is closed, deferred deletes are flushed so counts reflect the close. One test calls
 * PushRecentFile directly, without a window.
 */
#include "app/collapsible_panel.h"
#include "app/gui_settings.h"
#include "app/main_window.h"
#include "app/power_quality_form.h"
#include "export/export_wizard_form.h"
#include "support/samples.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// Suite-level members hold the sample files shared by all tests, while per-test members hold the
// window and the messages it reported.
class MainWindow : public ::testing::Test {
protected:
    // Runs once before the first test, putting both sample sets in one folder. Tests also write
    // their own files there (BROKEN.PQA, the copies, odd.csv), and those stay visible to tests
    // that run later.
    static void SetUpTestSuite()
    {
        // These are static, so they outlive single tests; they are created here and released in
        // TearDownTestSuite.
        folder_ = new QTemporaryDir();
        samples_ = new QStringList(WriteKls8000Samples(folder_->path()));
        *samples_ << WriteRt4410Samples(folder_->path());
    }
    static void TearDownTestSuite()
    {
        // The list is deleted before the folder it names; deleting the QTemporaryDir removes the
        // folder along with every file the tests wrote into it.
        delete samples_;
        delete folder_;
    }
    void SetUp() override
    {
        // Clearing stored settings first keeps recent files, geometry, toolbar visibility and last
        // folder from one test leaking into the next.
        VGuiSettings().clear();
        window_ = std::make_unique<TMainWindow>();
        // Errors are collected instead of being shown, so each test can compare the exact messages
        // and their count.
        window_->SetErrorReporter([this](const QString& message) { errors_ << message; });
        // The window is shown because several checks read isVisible, which stays false for every
        // child of a hidden top-level window.
        window_->show();
    }
    // Finds a sample by file name only, so the two sample sets must not share a name. An unknown
    // name records a non-fatal failure and returns an empty path, which the caller still uses.
    QString Sample(const QString& name) const
    {
        for (const QString& path : *samples_)
            if (QFileInfo(path).fileName() == name)
                return path;
        ADD_FAILURE() << "no sample " << name.toStdString();
        return {};
    }
    // Reads whether a tool button, found by its object name, is enabled; the menu checks compare
    // against this.
    bool Enabled(const char* button) const { return window_->ToolButton(QString::fromLatin1(button))->isEnabled(); }

    static QTemporaryDir* folder_;
    static QStringList* samples_;
    std::unique_ptr<TMainWindow> window_;
    QStringList errors_;
};
// Valid only between SetUpTestSuite and TearDownTestSuite.
QTemporaryDir* MainWindow::folder_ = nullptr;
QStringList* MainWindow::samples_ = nullptr;

// Each sample opened adds one tab at the end, named after the file, and makes that tab and its
// view current.
TEST_F(MainWindow, EachSampleOpensInOneTabNamedAfterTheFile)
{
    ASSERT_FALSE(samples_->isEmpty());
    int tabs = 0;
    for (const QString& path : *samples_) {
        TPowerQualityForm* view = window_->OpenRecordingFile(path);
        ASSERT_NE(view, nullptr) << path.toStdString();
        ++tabs;
        EXPECT_EQ(window_->TabBar()->count(), tabs);
        EXPECT_EQ(window_->TabBar()->tabText(tabs - 1), QFileInfo(path).fileName());
        EXPECT_EQ(window_->TabBar()->currentIndex(), tabs - 1);
        EXPECT_EQ(window_->ActiveRecordingView(), view);
        // The expectation is keyed on the file name: monitor samples enable Create Report and the
        // others leave it disabled, while Export is enabled for every sample.
        const bool monitor = path.contains(QLatin1String("monitor"));
        EXPECT_EQ(Enabled("toolButtonCreateReport"), monitor) << path.toStdString();
        EXPECT_TRUE(Enabled("toolButtonExport"));
    }
    EXPECT_TRUE(errors_.isEmpty());
}

// Reopening an open file under another spelling returns its existing view rather than adding a
// tab. Closing both views empties and hides the tab bar and disables the commands that need a
// recording.
TEST_F(MainWindow, AFileAlreadyOpenSwitchesToItsViewAndClosingTheLastHidesTheTabs)
{
    const QString path = Sample(QStringLiteral("kls8000_monitor.pqa"));
    TPowerQualityForm* first = window_->OpenRecordingFile(path);
    TPowerQualityForm* other = window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_harmonics.pqa")));
    ASSERT_TRUE(first && other);
    ASSERT_EQ(window_->ActiveRecordingView(), other);
    // The same file by another spelling of its path.
    const QString again = QFileInfo(path).absolutePath() + QStringLiteral("/./") + QFileInfo(path).fileName();
    EXPECT_EQ(window_->OpenRecordingFile(again), first);
    EXPECT_EQ(window_->ActiveRecordingView(), first);
    EXPECT_EQ(window_->TabBar()->count(), 2);
    // The monitor file was opened first, so switching back shows as currentIndex moving from 1 to
    // 0.
    EXPECT_EQ(window_->TabBar()->currentIndex(), 0);
    EXPECT_TRUE(window_->TabBar()->isVisible());

    window_->MdiArea()->closeActiveSubWindow();
    // closeActiveSubWindow defers deletion of the subwindow; sending the posted DeferredDelete
    // events now lets the tab count reflect the close before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->TabBar()->count(), 1);
    window_->MdiArea()->closeActiveSubWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->TabBar()->count(), 0);
    EXPECT_FALSE(window_->TabBar()->isVisible());
    EXPECT_FALSE(Enabled("toolButtonCreateReport"));
    EXPECT_FALSE(Enabled("toolButtonExport"));
    EXPECT_TRUE(Enabled("toolButtonOpenFile"));
}

// A copy of a valid recording with its last 500 bytes cut off must fail to open with exactly one
// message prefixed by the file name, and must leave no tab or subwindow behind.
TEST_F(MainWindow, MalformedFileShowsTheErrorAndLeavesNoTab)
{
    QFile source(Sample(QStringLiteral("kls8000_harmonics.pqa")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString broken = folder_->filePath(QStringLiteral("BROKEN.PQA"));
    QFile target(broken);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(bytes.left(bytes.size() - 500));
    target.close();

    EXPECT_EQ(window_->OpenRecordingFile(broken), nullptr);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_.first().startsWith(QStringLiteral("BROKEN.PQA:"))) << errors_.first().toStdString();
    EXPECT_EQ(window_->TabBar()->count(), 0);
    EXPECT_TRUE(window_->MdiArea()->subWindowList().isEmpty());
}

// Files the window must refuse, each paired with the single message it must report.
TEST_F(MainWindow, UnknownFilesSayWhatIsWrong)
{
    struct Case {
        QString name;
        QByteArray bytes; // no file at all when null
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("notes.txt"), "hello", QStringLiteral("notes.txt: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("notes.pqa"), "hello, world", QStringLiteral("notes.pqa: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("empty.pqa"), QByteArray(""), QStringLiteral("empty.pqa: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("noise.pqa"), QByteArray("\xff\xfe\x01\x80\x13\x37\x00\x42", 8),
         QStringLiteral("noise.pqa: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("missing.pqa"), QByteArray(), QStringLiteral("missing.pqa: no such file")},
    };
    for (const Case& c : cases) {
        const QString path = folder_->filePath(c.name);
        // A null QByteArray means no file is written, which makes the missing-file case;
        // QByteArray("") is empty but not null, so empty.pqa is created with zero bytes.
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Cleared for each case, so the comparison sees only the message from this open.
        errors_.clear();
        EXPECT_EQ(window_->OpenRecordingFile(path), nullptr) << c.name.toStdString();
        EXPECT_EQ(errors_, QStringList{c.message});
    }
    // None of the refusals ever added a tab.
    EXPECT_EQ(window_->TabBar()->count(), 0);
}

// The locator opens as a subwindow with its own tab, and Export is disabled while it is active.
// Asking for it again brings the same widget forward instead of creating a second one.
TEST_F(MainWindow, OneDeviceLocatorAtMost)
{
    window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_monitor.pqa")));
    window_->toolButtonLocateDevicesClick();
    QWidget* locator = window_->DeviceLocator();
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->windowTitle(), QStringLiteral("Device Locator"));
    EXPECT_FALSE(Enabled("toolButtonExport")) << "the locator is active";
    window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_harmonics.pqa")));
    window_->toolButtonLocateDevicesClick();
    EXPECT_EQ(window_->DeviceLocator(), locator);
    // Two recordings plus the locator make three tabs; the locator was opened second, so its tab
    // sits at index 1.
    EXPECT_EQ(window_->TabBar()->count(), 3);
    EXPECT_EQ(window_->MdiArea()->activeSubWindow()->widget(), locator);
    EXPECT_EQ(window_->TabBar()->currentIndex(), 1);
}

TEST_F(MainWindow, CaptionCarriesTheVersion)
{
    // Compared in full, so the caption must match this text exactly.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Voltara Power Analyzer Version: 1.0.0"));
    // A fresh window with no recordings starts with the help button and the tab bar hidden.
    EXPECT_FALSE(window_->ToolButton(QStringLiteral("toolButtonHelp"))->isVisible());
    EXPECT_FALSE(window_->TabBar()->isVisible());
}

// The path goes first. An entry for the same file, also when spelled with "..", is moved up rather
// than duplicated, and the list is cut to limit. For example, {1, 2, 3} plus 4 with limit 3 gives
// {4, 1, 2}.
TEST(RecentFileList, MostRecentFirstOncePerFileAtMostTheLimit)
{
    struct Case {
        const char* name;
        QStringList list;
        QString path;
        int limit;
        QStringList expected;
    };
    const Case cases[] = {
        {"into an empty list", {}, "/d/a.pqa", 10, {"/d/a.pqa"}},
        {"new file goes first", {"/d/a.pqa", "/d/b.pqa"}, "/d/c.pqa", 10, {"/d/c.pqa", "/d/a.pqa", "/d/b.pqa"}},
        {"a listed file moves up", {"/d/a.pqa", "/d/b.pqa", "/d/c.pqa"}, "/d/c.pqa", 10, {"/d/c.pqa", "/d/a.pqa", "/d/b.pqa"}},
        {"another spelling is the same file", {"/d/a.pqa", "/d/b.pqa"}, "/d/x/../b.pqa", 10, {"/d/b.pqa", "/d/a.pqa"}},
        {"the oldest drops off", {"/d/1", "/d/2", "/d/3"}, "/d/4", 3, {"/d/4", "/d/1", "/d/2"}},
    };
    // Each failure message names its case.
    for (const Case& c : cases)
        EXPECT_EQ(PushRecentFile(c.list, c.path, c.limit), c.expected) << c.name;
}

TEST_F(MainWindow, RecentFilesAreKeptBetweenRunsAndMissingOnesLeaveTheList)
{
    const QString monitor = Sample(QStringLiteral("kls8000_monitor.pqa"));
    const QString harmonics = Sample(QStringLiteral("kls8000_harmonics.pqa"));
    window_->OpenRecordingFile(monitor);
    window_->OpenRecordingFile(harmonics);
    // Reopening the monitor file moves it ahead of harmonics, giving {monitor, harmonics} with no
    // duplicate.
    window_->OpenRecordingFile(monitor);
    EXPECT_EQ(window_->RecentFiles(), (QStringList{monitor, harmonics}));
    errors_.clear();
    // nowhere.pqa was never written, so the open fails and the list keeps its size of 2.
    window_->OpenRecordingFile(folder_->filePath(QStringLiteral("nowhere.pqa")));
    EXPECT_EQ(window_->RecentFiles().size(), 2) << "a file that did not open is not listed";

    // Eleven files: the first one opened drops off.
    QStringList copies;
    // Each copy is removed first because QFile::copy does not overwrite an existing file, and
    // earlier runs of this loop in the same folder would leave copies behind.
    for (int i = 0; i < TMainWindow::kRecentFileCount + 1; ++i) {
        copies << folder_->filePath(QStringLiteral("copy%1.pqa").arg(i));
        QFile::remove(copies.last());
        ASSERT_TRUE(QFile::copy(monitor, copies.last()));
        window_->OpenRecordingFile(copies.last());
    }
    // copies holds copy0 up to copyN with N = kRecentFileCount. The oldest, copy0, is dropped, and
    // reversing leaves copyN first down to copy1; the two samples were pushed out earlier.
    QStringList expected = copies.mid(1);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(window_->RecentFiles(), expected);

    // A new window lists them in its File menu; choosing a file that is gone takes it off.
    window_.reset();
    TMainWindow next;
    next.SetErrorReporter([this](const QString& message) { errors_ << message; });
    QMenu* menu = next.RecentFilesMenu();
    ASSERT_TRUE(menu->isEnabled());
    QList<QAction*> entries;
    // Only actions carrying data count as file entries; actions without data are skipped.
    for (QAction* action : menu->actions())
        if (action->data().isValid())
            entries << action;
    ASSERT_EQ(entries.size(), TMainWindow::kRecentFileCount);
    // Entries are numbered as accelerators, newest first: with ten entries, copy10 shows as &1 and
    // the tenth entry, copy1, as &0.
    EXPECT_EQ(entries.first()->text(), QStringLiteral("&1 copy10.pqa"));
    EXPECT_EQ(entries.last()->text(), QStringLiteral("&0 copy1.pqa"));
    // copy10 is deleted after the menu was built, so triggering its entry must report the missing
    // file and drop it from the list.
    ASSERT_TRUE(QFile::remove(copies.last()));
    errors_.clear();
    entries.first()->trigger();
    EXPECT_EQ(errors_, QStringList{QStringLiteral("copy10.pqa: no such file")});
    EXPECT_FALSE(next.RecentFiles().contains(copies.last()));
    EXPECT_EQ(next.RecentFiles().size(), TMainWindow::kRecentFileCount - 1);
}

TEST_F(MainWindow, GeometryAndLastFolderAreRestored)
{
    // Size and position are set and the toolbar toggled before closing, so the next window can be
    // checked for the values restored from settings.
    window_->resize(900, 620);
    window_->move(40, 30);
    window_->MenuAction(QStringLiteral("actionToolBar"))->trigger();
    // Lets the resize and the toolbar hide take effect before the size is read.
    QCoreApplication::processEvents();
    const QSize size = window_->size();
    window_->close();
    window_.reset();
    // The last folder is written straight into settings under MainWindow/lastFolder, so this only
    // checks that the window reads it back.
    VGuiSettings().setValue(QStringLiteral("MainWindow/lastFolder"), folder_->path());

    TMainWindow next;
    next.show();
    // Compared with the size read after events settled rather than 900x620, because the shown
    // window may not take the requested size exactly.
    EXPECT_EQ(next.size(), size);
    EXPECT_EQ(next.LastFolder(), folder_->path());
    // The toolbar was hidden with actionToolBar before closing, and the new window must restore it
    // hidden with the action unchecked.
    EXPECT_TRUE(next.findChild<QToolBar*>(QStringLiteral("toolbarMainWindow"))->isHidden());
    EXPECT_FALSE(next.MenuAction(QStringLiteral("actionToolBar"))->isChecked());
}

TEST_F(MainWindow, DroppedRecordingsOpen)
{
    const QString monitor = Sample(QStringLiteral("kls8000_monitor.pqa"));
    const QString harmonics = Sample(QStringLiteral("kls8000_harmonics.pqa"));
    // The drop is sent only if the enter event was accepted, and the result is whether the drop
    // was accepted.
    auto drag = [this](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &drop);
        return drop.isAccepted();
    };
    // A URL that is not a local file, or no URL at all, must be refused at drag enter and open
    // nothing.
    EXPECT_FALSE(drag({QUrl(QStringLiteral("https://example.invalid/a.pqa"))})) << "only files on this machine";
    EXPECT_FALSE(drag({}));
    EXPECT_EQ(window_->TabBar()->count(), 0);
    // Both local files open, in the order they were dropped.
    EXPECT_TRUE(drag({QUrl::fromLocalFile(monitor), QUrl::fromLocalFile(harmonics)}));
    ASSERT_EQ(window_->TabBar()->count(), 2);
    EXPECT_EQ(window_->TabBar()->tabText(0), QStringLiteral("kls8000_monitor.pqa"));
    EXPECT_EQ(window_->TabBar()->tabText(1), QStringLiteral("kls8000_harmonics.pqa"));
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainWindow, MenusCarryTheToolBarCommandsAndShortcuts)
{
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"actionOpenFile", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"actionClose", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"actionQuit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"actionAbout", QKeySequence(Qt::Key_F1)},
    };
    // Each named action must exist and carry exactly the expected shortcut.
    for (const auto& [name, keys] : shortcuts) {
        QAction* action = window_->MenuAction(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), keys) << name;
    }
    QStringList menus;
    for (QAction* action : window_->menuBar()->actions())
        menus << action->text();
    // Top-level menu titles are compared in order, including their & accelerator markers.
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Window", "&Help"}));

    // Menu entries follow the tool buttons' state and run the same commands.
    auto mirrored = [this](const char* action, const char* button) {
        return window_->MenuAction(QString::fromLatin1(action))->isEnabled() == Enabled(button);
    };
    // Export is disabled while no recording is open.
    EXPECT_FALSE(window_->MenuAction(QStringLiteral("actionExport"))->isEnabled());
    TPowerQualityForm* view = window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_monitor.pqa")));
    ASSERT_NE(view, nullptr);
    for (auto [action, button] : {std::pair{"actionExport", "toolButtonExport"}, {"actionCreateReport", "toolButtonCreateReport"},
                                  {"actionOpenFile", "toolButtonOpenFile"}, {"actionConfiguration", "toolButtonConfiguration"}})
        EXPECT_TRUE(mirrored(action, button)) << action;
    // Triggering Export from the menu must open the wizard on the active view's recording.
    window_->MenuAction(QStringLiteral("actionExport"))->trigger();
    EXPECT_TRUE(window_->ExportWizard()->isVisible());
    EXPECT_EQ(window_->ExportWizard()->Recording(), view->GetPowerQuality());
    window_->ExportWizard()->hide();

    // View pages and Close work on the active view.
    window_->MenuAction(QStringLiteral("actionPageTrends"))->trigger();
    // The page action acts on the active view, the one just opened.
    EXPECT_TRUE(view->IsPageVisible(TPowerQualityForm::kTrends));
    window_->MenuAction(QStringLiteral("actionClose"))->trigger();
    // Close deletes the view later, so deferred deletes are flushed before the tab count is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->TabBar()->count(), 0);
    // With no view left, Close is disabled.
    EXPECT_FALSE(window_->MenuAction(QStringLiteral("actionClose"))->isEnabled());
}

TEST_F(MainWindow, ToolBarIsReachableFromTheKeyboard)
{
    window_->activateWindow();
    // Focus only lands in an active window, so the test waits until the window is active before
    // moving focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->FocusToolBar();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("toolButtonOpenFile"));
    // Right arrow moves focus from Open File to Locate Devices.
    QTest::keyClick(focused, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("toolButtonLocateDevices"));
    // Export and Create Report are disabled without a recording: the arrows pass them by.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("toolButtonConfiguration"));
    // Left from Configuration goes back to Locate Devices, and Return clicks it, which opens the
    // locator.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_NE(window_->DeviceLocator(), nullptr);
}

// A CSV with an unknown column still opens: the column is skipped and reported in one visible
// remark box named importDiagnostics, and nothing goes to the error reporter.
TEST_F(MainWindow, CsvWithAnUnknownHeadingOpensWithOneRemarkBox)
{
    const QString path = folder_->filePath(QStringLiteral("odd.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three headings: only one of them must count as a measurement, and BOGUS is the one reported
    // as skipped.
    file.write("TIME,VRMS(V) L1 AVG,BOGUS\n2020/01/01 00:00:00,230.5,1\n2020/01/01 00:01:00,231.5,2\n");
    file.close();
    TPowerQualityForm* view = window_->OpenRecordingFile(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPowerQuality()->MeasurementCount(), 1);
    EXPECT_TRUE(view->IsPageVisible(TPowerQualityForm::kMeasurements));
    // Exactly one box must be found, so a second remark box for the same import fails the test.
    const QList<QMessageBox*> boxes = view->findChildren<QMessageBox*>(QStringLiteral("importDiagnostics"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->isVisible());
    EXPECT_EQ(boxes.first()->text(),
              QStringLiteral("odd.csv is open with what could be read:\ncolumn 3: unknown heading \"BOGUS\" was skipped"));
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainWindow, TileLeavesNoChildOverAnother)
{
    for (const char* name : {"kls8000_monitor.pqa", "kls8000_harmonics.pqa", "rt4410_monitor.pqa"})
        ASSERT_NE(window_->OpenRecordingFile(Sample(QString::fromLatin1(name))), nullptr);
    // Each new view fills the area, also after a maximized one.
    QMdiSubWindow* active = window_->MdiArea()->activeSubWindow();
    EXPECT_TRUE(active->isMaximized());
    // A maximized child's geometry equals the viewport rectangle exactly.
    EXPECT_EQ(active->geometry(), window_->MdiArea()->viewport()->rect());
    // Tiling must take every child out of the maximized state and leave no pair of children with
    // intersecting geometry.
    window_->MenuAction(QStringLiteral("actionTile"))->trigger();
    const QList<QMdiSubWindow*> windows = window_->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 3);
    for (int i = 0; i < windows.size(); ++i) {
        EXPECT_FALSE(windows[i]->isMaximized());
        for (int j = i + 1; j < windows.size(); ++j)
            EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << " " << j;
    }
    window_->MenuAction(QStringLiteral("actionCascade"))->trigger();
    // Cascading offsets the children; only the first two top-left corners are compared.
    EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
}

TEST_F(MainWindow, AtTheSmallestSizeTheTrendsPanelsKeepTheirContent)
{
    // At the smallest window size, the expanded filter and tracking panels must still give their
    // content at least its size hint height, and the MDI area must show no scroll bars.
    window_->resize(window_->minimumSize());
    TPowerQualityForm* view = window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_monitor.pqa")));
    ASSERT_NE(view, nullptr);
    view->ShowPage(TPowerQualityForm::kTrends);
    view->FilterPanel()->SetCollapsed(false);
    view->TrackingPanel()->SetCollapsed(false);
    QCoreApplication::processEvents();
    for (VCollapsiblePanel* panel : {view->FilterPanel(), view->TrackingPanel()}) {
        QWidget* content = panel->Content();
        EXPECT_GE(content->height(), content->minimumSizeHint().height()) << panel->objectName().toStdString();
    }
    EXPECT_FALSE(window_->MdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window_->MdiArea()->verticalScrollBar()->isVisible());

    // Restored, the view is no smaller than three quarters of the area.
    auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    child->showNormal();
    const QSize area = window_->MdiArea()->viewport()->size();
    // The - 1 allows for integer rounding. For example, a viewport 801 wide gives 801 * 3 / 4 =
    // 600, so the child must be at least 599 wide.
    EXPECT_GE(child->width(), area.width() * 3 / 4 - 1);
    EXPECT_GE(child->height(), area.height() * 3 / 4 - 1);
}

} // namespace
