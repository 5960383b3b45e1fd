// The device locator and the remote control, offscreen, against simulated analyzers on loopback.
#include "device/simulator.h"
#include "support/file_bytes.h"

#include "app/main_window.h"
#include "app/power_quality_form.h"
#include "device/device_interface.h"
#include "device/device_locator.h"
#include "device/rt4410_remote_control.h"
#include "model/sort.h"
#include "support/samples.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Polls every 10 ms with QTest::qWait, which runs the event loop so sockets and timers progress.
// It calls done() once more after the deadline, so a condition that turns true at the last moment
// still counts.
template <typename Done>
bool WaitFor(Done&& done, int milliseconds = 15000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    return done();
}

// Returns the first top-level item whose text in the given column matches exactly, or null when
// none does.
QTreeWidgetItem* Row(QTreeWidget* list, int column, const QString& text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == text)
            return list->topLevelItem(i);
    return nullptr;
}

QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Clicks 5 px into the section at the header's mid-height. It uses viewport coordinates from
// sectionViewportPosition, so a scrolled header still gets the right section.
void ClickHeader(QTreeWidget* list, int column)
{
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

class DeviceLocatorWindow : public ::testing::Test {
protected:
    // Sets the data and temp folders through the environment before any window exists. It then
    // serves exactly three files: the monitor sample renamed "REC 0001.pqa", the scope sample, and
    // a small "notes.txt". Connect waits for that count of three.
    void SetUp() override
    {
        qputenv("GRIDSCOPE_DATA_DIR", data_.path().toLocal8Bit());
        qputenv("GRIDSCOPE_TEMP_DIR", temp_.path().toLocal8Bit());
        WriteRt4410Samples(files_.path());
        QDir dir(files_.path());
        // Every other file written by WriteRt4410Samples is removed, keeping the file list and the
        // sort checks fixed.
        for (const QString& name : dir.entryList(QDir::Files))
            if (name != QLatin1String("rt4410_monitor.pqa") && name != QLatin1String("rt4410_scope.pqa"))
                dir.remove(name);
        QFile::rename(dir.filePath(QStringLiteral("rt4410_monitor.pqa")), dir.filePath(QStringLiteral("REC 0001.pqa")));
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        notes.open(QIODevice::WriteOnly);
        notes.write("a few bytes\n");
        notes.close();
    }

    void StartSimulator(const QStringList& extra = {})
    {
        // Two analyzers answer on TestAddress(2) and TestAddress(3). FTP port 0 lets the simulator
        // choose a free port, read back later from Analyzers(). The key log records the keys the
        // remote control sends, and any extra arguments are appended.
        sim_ = std::make_unique<SimulatedAnalyzers>(QStringList{QStringLiteral("--analyzer"), QStringLiteral("Lab A@") + TestAddress(2),
                                                                QStringLiteral("--analyzer"), QStringLiteral("Lab B@") + TestAddress(3),
                                                                QStringLiteral("--ftp-port"), QStringLiteral("0"),
                                                                QStringLiteral("--files"), files_.path(),
                                                                QStringLiteral("--key-log"), keyLog()} +
                                                    extra);
        ASSERT_TRUE(sim_->Ok()) << sim_->Error().toStdString();
    }

    // A locator that searches the loopback broadcast and reaches the first analyzer's FTP port.
    TDeviceLocator* MakeLocator(TDeviceLocator::OpenRecording open)
    {
        // The locator is created with new and returned raw; each test either wraps it in a
        // unique_ptr or deletes it itself.
        auto* locator = new TDeviceLocator(std::move(open));
        // Errors go into errors_ instead of a dialog, so tests can wait on them and print them.
        locator->SetErrorReporter([this](const QString& message) { errors_ << message; });
        // Discovery is limited to the loopback broadcast address, where the simulator listens.
        locator->DeviceInterface()->SetDiscoveryAddresses({QHostAddress(QStringLiteral("127.255.255.255"))});
        // The FTP port field is set to the first analyzer's port, the one Connect picks.
        locator->DeviceInterface()->SetFtpPortText(QString::number(sim_->Analyzers().at(0).ftpPort));
        locator->show();
        return locator;
    }

    // Search, pick Lab A and connect; true once its files are listed.
    bool Connect(TDeviceLocator* locator)
    {
        locator->Button(QStringLiteral("toolButtonSearch"))->click();
        // The connect button becoming enabled is the sign that the search found devices; the
        // search gets 6 s.
        if (!WaitFor([&] { return locator->Button(QStringLiteral("toolButtonConnect"))->isEnabled(); }, 6000))
            return false;
        QTreeWidgetItem* row = Row(locator->ListViewDevices(), 1, TestAddress(2));
        if (!row)
            return false;
        locator->ListViewDevices()->setCurrentItem(row);
        locator->Button(QStringLiteral("toolButtonConnect"))->click();
        const bool listed = WaitFor([&] { return locator->ListViewFiles()->topLevelItemCount() == 3; });
        // On failure, the listed names and the status text are added to errors_ so the assertion
        // message shows how far it got.
        if (!listed)
            errors_ << QStringLiteral("files: ") + Column(locator->ListViewFiles(), 0).join(QLatin1Char(',')) +
                           QStringLiteral("; status: ") + locator->LabelStatus()->text();
        return listed;
    }

    QString keyLog() const { return work_.filePath(QStringLiteral("keys.log")); }

    QTemporaryDir data_;
    QTemporaryDir temp_;
    QTemporaryDir files_;
    QTemporaryDir work_;
    std::unique_ptr<SimulatedAnalyzers> sim_;
    QStringList errors_;
};

TEST_F(DeviceLocatorWindow, SearchConnectSortDownloadAndOpen)
{
    StartSimulator();
    TMainWindow main;
    main.SetErrorReporter([this](const QString& message) { errors_ << message; });
    TPowerQualityForm* opened = nullptr;
    std::unique_ptr<TDeviceLocator> locator(MakeLocator([&](const QString& path) { opened = main.OpenRecordingFile(path); }));
    TDeviceLocator* w = locator.get();

    struct ButtonCase {
        const char* name;
        const char* hint;
        bool enabled;
    };
    // Checks each of the seven buttons' tooltip and initial state; before any search, only the
    // search button is enabled.
    for (const ButtonCase& b : {ButtonCase{"toolButtonSearch", "Search for devices", true},
                                ButtonCase{"toolButtonConnect", "Connect to selected device", false},
                                ButtonCase{"toolButtonDisconnect", "Disconnect from device", false},
                                ButtonCase{"toolButtonFileRefresh", "Refresh device's file list", false},
                                ButtonCase{"toolButtonDownloadFile", "Download the selected file", false},
                                ButtonCase{"toolButtonCreateReport", "Open selected file", false},
                                ButtonCase{"toolButtonRemoteControl", "Remote Control", false}}) {
        ASSERT_NE(w->Button(QLatin1String(b.name)), nullptr) << b.name;
        EXPECT_EQ(w->Button(QLatin1String(b.name))->toolTip(), QLatin1String(b.hint));
        EXPECT_EQ(w->Button(QLatin1String(b.name))->isEnabled(), b.enabled) << b.name;
    }

    w->Button(QStringLiteral("toolButtonSearch"))->click();
    // The search button stays disabled while the search runs and comes back when it ends.
    EXPECT_FALSE(w->Button(QStringLiteral("toolButtonSearch"))->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return w->Button(QStringLiteral("toolButtonSearch"))->isEnabled(); }, 6000));
    EXPECT_TRUE(WaitFor([&] { return w->LabelStatus()->text() == QLatin1String("Locating done"); }, 1000));
    QTreeWidgetItem* labA = Row(w->ListViewDevices(), 1, TestAddress(2));
    QTreeWidgetItem* labB = Row(w->ListViewDevices(), 1, TestAddress(3));
    ASSERT_TRUE(labA && labB);
    EXPECT_EQ(labA->text(0), QStringLiteral("Lab A"));
    EXPECT_EQ(labB->text(2), QStringLiteral("3527"));
    EXPECT_TRUE(w->Button(QStringLiteral("toolButtonConnect"))->isEnabled());

    // A second search starts from an empty list.
    w->Button(QStringLiteral("toolButtonSearch"))->click();
    // Starting a search clears the device list immediately, before any answer arrives.
    EXPECT_EQ(w->ListViewDevices()->topLevelItemCount(), 0);
    ASSERT_TRUE(Connect(w)) << errors_.join('\n').toStdString();
    EXPECT_TRUE(w->Button(QStringLiteral("toolButtonDisconnect"))->isEnabled());
    EXPECT_TRUE(w->Button(QStringLiteral("toolButtonRemoteControl"))->isEnabled());
    EXPECT_FALSE(w->Button(QStringLiteral("toolButtonDownloadFile"))->isEnabled());

    // Clicks the size header twice; the second click must keep the same ascending order rather
    // than reverse it.
    ClickHeader(w->ListViewFiles(), 2);
    const QStringList once = Column(w->ListViewFiles(), 0);
    ClickHeader(w->ListViewFiles(), 2);
    EXPECT_EQ(Column(w->ListViewFiles(), 0), once) << "a second click keeps the ascending order";
    const QStringList sizes = Column(w->ListViewFiles(), 2);
    // Each adjacent pair of size texts must compare as non-decreasing under VSort::CompareSizes,
    // the same comparison the list is expected to sort by.
    for (int i = 1; i < sizes.size(); ++i)
        EXPECT_LE(VSort::CompareSizes(sizes[i - 1], sizes[i]), 0) << sizes.join(" | ").toStdString();
    EXPECT_EQ(once.first(), QStringLiteral("notes.txt"));
    ClickHeader(w->ListViewFiles(), 0);
    // "notes.txt" before "REC 0001.pqa" shows name sorting ignores case; plain byte order would
    // put the uppercase "R" first.
    EXPECT_EQ(Column(w->ListViewFiles(), 0),
              (QStringList{"notes.txt", "REC 0001.pqa", "rt4410_scope.pqa"}));
    ClickHeader(w->ListViewFiles(), 1);
    for (const QString& date : Column(w->ListViewFiles(), 1))
        EXPECT_FALSE(date.isEmpty());

    // A file that is not .pqa can be downloaded but not opened; selecting the .pqa file enables
    // opening.
    w->ListViewFiles()->setCurrentItem(Row(w->ListViewFiles(), 0, QStringLiteral("notes.txt")));
    EXPECT_TRUE(w->Button(QStringLiteral("toolButtonDownloadFile"))->isEnabled());
    EXPECT_FALSE(w->Button(QStringLiteral("toolButtonCreateReport"))->isEnabled());
    w->ListViewFiles()->setCurrentItem(Row(w->ListViewFiles(), 0, QStringLiteral("REC 0001.pqa")));
    EXPECT_TRUE(w->Button(QStringLiteral("toolButtonCreateReport"))->isEnabled());

    // Saving as x.txt keeps the analyzer's extension; the dialog got the .pqa filter.
    int filterIndex = -1;
    // Stands in for the save dialog. It checks that the proposed name is the remote file name,
    // records the chosen filter index, and answers with a .txt path.
    w->SetSaveChooser([&](const QString& proposed, int index) {
        EXPECT_EQ(proposed, QStringLiteral("REC 0001.pqa"));
        filterIndex = index;
        return work_.filePath(QStringLiteral("x.txt"));
    });
    w->Button(QStringLiteral("toolButtonDownloadFile"))->click();
    // Also stops on the first reported error, so a failure does not wait out the full 15 s.
    ASSERT_TRUE(WaitFor([&] { return w->LabelStatus()->text() == QLatin1String("Download done") || !errors_.isEmpty(); }));
    EXPECT_EQ(filterIndex, 3);
    // The bytes land in x.pqa, identical to the served file, and no x.txt is created.
    EXPECT_EQ(ReadBytes(work_.filePath(QStringLiteral("x.pqa"))), ReadBytes(files_.filePath(QStringLiteral("REC 0001.pqa"))));
    EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("x.txt"))));
    EXPECT_FALSE(w->ProgressBar()->isVisible());

    w->LabelStatus()->clear();
    // Opening first downloads into the temp folder under the remote name; the callback then opens
    // it in the main window, which becomes the active view.
    w->Button(QStringLiteral("toolButtonCreateReport"))->click();
    ASSERT_TRUE(WaitFor([&] { return opened != nullptr || !errors_.isEmpty(); }));
    ASSERT_NE(opened, nullptr) << errors_.join('\n').toStdString();
    EXPECT_EQ(main.ActiveRecordingView(), opened);
    EXPECT_EQ(ReadBytes(temp_.filePath(QStringLiteral("REC 0001.pqa"))), ReadBytes(files_.filePath(QStringLiteral("REC 0001.pqa"))));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // Screenshots are taken only when GRIDSCOPE_SCREENSHOT_DIR is set.
    if (qEnvironmentVariableIsSet("GRIDSCOPE_SCREENSHOT_DIR")) {
        w->resize(760, 540);
        w->grab().save(qEnvironmentVariable("GRIDSCOPE_SCREENSHOT_DIR") + QStringLiteral("/device_locator.png"));
    }

    // Disconnecting empties the file list and re-enables connect, so another device can be chosen.
    w->Button(QStringLiteral("toolButtonDisconnect"))->click();
    ASSERT_TRUE(WaitFor([&] { return !w->Button(QStringLiteral("toolButtonDisconnect"))->isEnabled(); }));
    EXPECT_EQ(w->ListViewFiles()->topLevelItemCount(), 0);
    EXPECT_TRUE(w->Button(QStringLiteral("toolButtonConnect"))->isEnabled());
}

TEST_F(DeviceLocatorWindow, RemoteControlMirrorsAndSendsKeysByPosition)
{
    StartSimulator();
    std::unique_ptr<TDeviceLocator> locator(MakeLocator({}));
    TDeviceLocator* w = locator.get();
    ASSERT_TRUE(Connect(w)) << errors_.join('\n').toStdString();
    w->Button(QStringLiteral("toolButtonRemoteControl"))->click();
    // The remote control is looked up per connection, so this returns the window opened for Lab A.
    TRT4410_RemoteControl* remote = w->RemoteControl(w->CurrentConnection());
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->isVisible());
    EXPECT_EQ(remote->size(), QSize(554, 637));
    EXPECT_EQ(remote->ImageScreen()->geometry(), QRect(105, 80, 319, 233));
    // The refresh timer starts at 1000 ms and drops to 600 ms once a screen picture has arrived.
    EXPECT_EQ(remote->TimerScreen()->interval(), 1000);
    ASSERT_TRUE(WaitFor([&] { return !remote->ImageScreen()->pixmap().isNull(); }, 8000));
    EXPECT_EQ(remote->TimerScreen()->interval(), 600);
    EXPECT_EQ(remote->ImageScreen()->pixmap().size(), QSize(320, 240));

    // Clicks by position: the leftmost and rightmost keys under the screen, then Enter.
    for (const char* key : {"f1", "f5", "enter"}) {
        QPushButton* button = remote->KeyButton(QLatin1String(key));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(keyLog()).count('\n') == 3; }));
    // Each log line holds the analyzer's address and the key code, written once in decimal and
    // once in hex, in click order.
    EXPECT_EQ(QString::fromUtf8(ReadBytes(keyLog())), QStringLiteral("%1 40 0x28\n%1 44 0x2C\n%1 13 0x0D\n").arg(TestAddress(2)));

    if (qEnvironmentVariableIsSet("GRIDSCOPE_SCREENSHOT_DIR")) {
        QTest::qWait(700);
        remote->grab().save(qEnvironmentVariable("GRIDSCOPE_SCREENSHOT_DIR") + QStringLiteral("/remote_control.png"));
    }

    // Closing stops the mirroring and its timer. Clicking the button again reuses the same object,
    // the pointer stays valid, and it resumes at the 600 ms interval.
    remote->close();
    EXPECT_FALSE(remote->IsMirroring());
    EXPECT_FALSE(remote->TimerScreen()->isActive());
    w->Button(QStringLiteral("toolButtonRemoteControl"))->click();
    EXPECT_TRUE(remote->IsMirroring());
    EXPECT_EQ(remote->TimerScreen()->interval(), 600);
}

TEST_F(DeviceLocatorWindow, ClosingDuringATransferCancelsIt)
{
    // The throttle slows the simulated transfer, so the locator is still downloading when it is
    // deleted.
    StartSimulator({QStringLiteral("--throttle"), QStringLiteral("100000")});
    bool opened = false;
    auto* w = MakeLocator([&](const QString&) { opened = true; });
    ASSERT_TRUE(Connect(w)) << errors_.join('\n').toStdString();
    w->ListViewFiles()->setCurrentItem(Row(w->ListViewFiles(), 0, QStringLiteral("REC 0001.pqa")));
    w->Button(QStringLiteral("toolButtonCreateReport"))->click();
    ASSERT_TRUE(WaitFor([&] {
        // Waits until some bytes have arrived, so deletion happens mid-transfer and not before it
        // starts.
        return w->LabelStatus()->text() == QLatin1String("Downloading...") && w->ProgressBar()->value() > 0;
    }));
    EXPECT_TRUE(w->ProgressBar()->isVisible());
    EXPECT_GT(w->ProgressBar()->maximum(), 800); // in kB: the bar scales with the file
    QElapsedTimer closing;
    closing.start();
    // Deleting the locator must cancel the transfer instead of waiting for it, well within 5 s.
    delete w;
    EXPECT_LT(closing.elapsed(), 5000);
    // Lets queued events run, so a late open callback or file write would show up in the checks
    // below.
    QTest::qWait(100);
    EXPECT_FALSE(opened);
    // The temp folder must hold nothing, hidden partial files included, after the cancelled
    // download.
    EXPECT_EQ(QDir(temp_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
