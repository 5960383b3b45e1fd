// The RT4410 interface and connection against simulated analyzers: signals, worker thread, cancel.
#include "simulator.h"
#include "support/file_bytes.h"

#include "device/device_interface.h"
#include "support/samples.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// WaitFor runs a short nested event loop every 10 ms, so queued signals and timers are delivered
// to the test thread until done() holds or the deadline passes. It returns done() once more at the
// end, so a success that lands on the last round still counts.
template <typename Done>
bool WaitFor(Done&& done, int milliseconds = 15000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// What a connection reported, in order.
struct Events {
    // Each signal is recorded in a member. The lambdas have no context object, so they capture
    // this and rely on Events being alive whenever the connection emits.
    explicit Events(VRT4410_DeviceConnection* connection)
    {
        QObject::connect(connection, &VDeviceConnection::connectedChanged, [this](bool c) { connected.append(c); });
        QObject::connect(connection, &VDeviceConnection::fileListReady, [this](const QList<VRemoteFile>& f) { files = f; ++lists; });
        QObject::connect(connection, &VDeviceConnection::downloadProgress, [this](qint64 done, qint64 total) {
            progress.append({done, total});
        });
        QObject::connect(connection, &VDeviceConnection::downloadFinished, [this](const QString&, const QString& local) {
            finished.append(local);
        });
        QObject::connect(connection, &VDeviceConnection::failed, [this](const QString& message, bool cancelled) {
            failures.append(message);
            // Only failures flagged as cancelled add to cancels; other failures count only in
            // failures.
            cancels += cancelled ? 1 : 0;
        });
        QObject::connect(connection, &VRT4410_DeviceConnection::screenReady, [this](const QImage& image) { screen = image; });
    }
    QList<bool> connected;
    QList<VRemoteFile> files;
    int lists = 0;
    QList<std::pair<qint64, qint64>> progress;
    QStringList finished;
    QStringList failures;
    int cancels = 0;
    QImage screen;
};

class DeviceConnection : public ::testing::Test {
protected:
    // Start renames the scope sample so that "REC 0001.pqa" exists in the served folder. Any extra
    // arguments, such as a throttle, are appended to the simulator's command line.
    void Start(const QStringList& extra = {})
    {
        WriteRt4410Samples(files_.path());
        QFile::rename(files_.filePath(QStringLiteral("rt4410_scope.pqa")), files_.filePath(QStringLiteral("REC 0001.pqa")));
        sim_ = std::make_unique<SimulatedAnalyzers>(QStringList{QStringLiteral("--analyzer"), QStringLiteral("Lab A@") + TestAddress(2),
                                                                QStringLiteral("--analyzer"), QStringLiteral("Lab B@") + TestAddress(3),
                                                                QStringLiteral("--ftp-port"), QStringLiteral("0"),
                                                                QStringLiteral("--files"), files_.path()} +
                                                    extra);
        ASSERT_TRUE(sim_->Ok()) << sim_->Error().toStdString();
    }

    // A connection to the first analyzer as a search would make it.
    VRT4410_DeviceConnection* Connection(VRT4410_DeviceInterface& iface, const QString& password = QStringLiteral("kTwarex"))
    {
        // The settings go to the interface before the connection is made and attached to it. The
        // password parameter lets a test cause a refused login.
        VDeviceSettings settings;
        settings.ftpUser = QStringLiteral("root");
        settings.ftpPassword = password;
        iface.SetSettings(settings);
        auto* connection = new VRT4410_DeviceConnection(&iface);
        connection->SetAddress(sim_->Analyzers().at(0).address);
        // The port is given as text, as a port field would supply it. FtpPort falls back to 21
        // when the text is not a valid port.
        connection->SetPortText(QString::number(sim_->Analyzers().at(0).ftpPort));
        connection->SetInterface(&iface);
        return connection;
    }

    QTemporaryDir files_;
    QTemporaryDir work_;
    std::unique_ptr<SimulatedAnalyzers> sim_;
};

TEST_F(DeviceConnection, SearchFindsEachAnalyzerOnceWithProgress)
{
    Start();
    VRT4410_DeviceInterface iface;
    iface.Initialize();
    // Lab A receives both the broadcast and a direct datagram, which tests that two replies from
    // one analyzer still give one entry.
    iface.SetDiscoveryAddresses({QHostAddress(QStringLiteral("127.255.255.255")), QHostAddress(TestAddress(2))});
    iface.SetLocateDuration(600);
    QMap<QString, VDeviceConnection*> found;
    QList<int> positions;
    QStringList statuses;
    bool done = false;
    QObject::connect(&iface, &VDeviceInterface::deviceFound, [&](VDeviceConnection* c) {
        // Only addresses starting like TestAddress(0) without its last character are kept. This
        // ignores analyzers that other tests run at the same time.
        if (c->GetAddress().startsWith(TestAddress(0).chopped(1)))
            found.insert(c->GetAddress() + QLatin1Char(' ') + c->GetName(), c);
    });
    QObject::connect(&iface, &VDeviceInterface::locateProgress, [&](int position, int) { positions.append(position); });
    QObject::connect(&iface, &VDeviceInterface::statusChanged, [&](const QString& s) { statuses.append(s); });
    QObject::connect(&iface, &VDeviceInterface::locateFinished, [&] { done = true; });

    iface.Locate();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    // Lab A answers the broadcast and the direct datagram: one entry.
    EXPECT_EQ(found.keys(), (QStringList{TestAddress(2) + " Lab A", TestAddress(3) + " Lab B"}));
    // Progress is reported in eleven steps, 0 through 10, over the locate duration.
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(statuses.last(), QStringLiteral("Locating done"));
    EXPECT_EQ(statuses.first(), QStringLiteral("Locating devices..."));
    EXPECT_EQ(found.first()->GetReplyPort(), 3527);

    // A second search finds the same connections again.
    const QMap<QString, VDeviceConnection*> first = found;
    found.clear();
    done = false;
    iface.Locate();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    // QMap comparison here compares pointers, so a repeated search must hand back the same
    // connection objects, not new ones.
    EXPECT_EQ(found, first);
}

TEST_F(DeviceConnection, ConnectListDownloadAndScreen)
{
    Start();
    VRT4410_DeviceInterface iface;
    VRT4410_DeviceConnection* connection = Connection(iface);
    Events events(connection);
    connection->Connect();
    // The first connectedChanged signal reports the result of Connect, whether it succeeded or
    // failed.
    ASSERT_TRUE(WaitFor([&] { return !events.connected.isEmpty(); }));
    ASSERT_EQ(events.connected, QList<bool>{true}) << events.failures.join(';').toStdString();
    EXPECT_TRUE(connection->IsConnected());

    connection->RefreshFileList();
    ASSERT_TRUE(WaitFor([&] { return events.lists == 1; }));
    QStringList names;
    for (const VRemoteFile& file : events.files)
        names << file.name;
    EXPECT_TRUE(names.contains(QStringLiteral("REC 0001.pqa")));
    // The simulator serves the files_ folder as /mmc/, so the listing must hold one entry per file
    // there.
    EXPECT_EQ(names.size(), QDir(files_.path()).entryList(QDir::Files).size());

    const QString local = work_.filePath(QStringLiteral("copy.pqa"));
    connection->Download(QStringLiteral("/mmc/REC 0001.pqa"), local);
    ASSERT_TRUE(WaitFor([&] { return !events.finished.isEmpty() || !events.failures.isEmpty(); }));
    ASSERT_EQ(events.finished, QStringList{local}) << events.failures.join(';').toStdString();
    EXPECT_EQ(ReadBytes(local), ReadBytes(files_.filePath(QStringLiteral("REC 0001.pqa"))));
    ASSERT_FALSE(events.progress.isEmpty());
    // The last progress report has done equal to total, and both equal the size of the downloaded
    // file.
    EXPECT_EQ(events.progress.last().first, QFileInfo(local).size());
    EXPECT_EQ(events.progress.last().second, QFileInfo(local).size());

    // The screen request datagram asks the analyzer to draw a new picture, and FetchScreen then
    // fetches it. This is the order the simulator expects.
    iface.SendScreenRequest(connection->GetAddress());
    connection->FetchScreen();
    ASSERT_TRUE(WaitFor([&] { return !events.screen.isNull(); }));
    EXPECT_EQ(events.screen.size(), QSize(320, 240));

    connection->Disconnect();
    // Disconnect emits a second connectedChanged, with the value false.
    ASSERT_TRUE(WaitFor([&] { return events.connected.size() == 2; }));
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(DeviceConnection, RefusedLoginLeavesItDisconnected)
{
    Start();
    VRT4410_DeviceInterface iface;
    VRT4410_DeviceConnection* connection = Connection(iface, QStringLiteral("n0tTheOne"));
    Events events(connection);
    connection->Connect();
    ASSERT_TRUE(WaitFor([&] { return !events.connected.isEmpty(); }));
    // A refused login emits connectedChanged(false) once and reports one failure, and the password
    // must not appear in that message.
    EXPECT_EQ(events.connected, QList<bool>{false});
    ASSERT_EQ(events.failures.size(), 1);
    EXPECT_TRUE(events.failures.first().contains(QLatin1String("refused the login"))) << events.failures.first().toStdString();
    EXPECT_FALSE(events.failures.first().contains(QLatin1String("n0tTheOne")));
    EXPECT_FALSE(connection->IsConnected());
}

// A slow analyzer: a cancelled download keeps the file that was there, and closing the
// connection in the middle of a transfer returns at once.
TEST_F(DeviceConnection, CancelAndCloseDuringATransfer)
{
    // At a throttle of 100000 the transfer takes about 9 s. That leaves time to cancel
    // mid-transfer and to measure how long closing takes.
    Start({QStringLiteral("--throttle"), QStringLiteral("100000")});
    const QString remote = QStringLiteral("/mmc/rt4410_monitor.pqa"); // about 900 kB: 9 s at this rate
    const QString local = work_.filePath(QStringLiteral("monitor.pqa"));
    QFile old(local);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the copy from last week");
    old.close();

    VRT4410_DeviceInterface iface;
    VRT4410_DeviceConnection* connection = Connection(iface);
    Events events(connection);
    connection->Connect();
    connection->Download(remote, local);
    // The test waits until some bytes have arrived, so Cancel lands during the transfer and not
    // before it starts.
    ASSERT_TRUE(WaitFor([&] { return !events.progress.isEmpty() && events.progress.last().first > 0; }));
    connection->Cancel();
    ASSERT_TRUE(WaitFor([&] { return !events.failures.isEmpty(); }, 5000));
    EXPECT_EQ(events.cancels, 1);
    EXPECT_TRUE(events.finished.isEmpty());
    EXPECT_EQ(ReadBytes(local), QByteArray("the copy from last week"));
    // Hidden is included, so no temporary file of any kind may remain beside monitor.pqa.
    EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"monitor.pqa"});

    const QString second = work_.filePath(QStringLiteral("second.pqa"));
    // Progress reports from the first download are already recorded. Counting them lets the wait
    // require progress from the second download.
    const int before = int(events.progress.size());
    connection->Download(remote, second);
    ASSERT_TRUE(WaitFor([&] { return events.progress.size() > before && events.progress.last().first > 0; }));
    QElapsedTimer closing;
    closing.start();
    // Deleting the connection mid-transfer must return in under 5 s, while the rest of the
    // transfer would take several more seconds.
    delete connection;
    EXPECT_LT(closing.elapsed(), 5000);
    // An interrupted transfer must not leave a partial file under the target name.
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"monitor.pqa"});
}

} // namespace
