// `gridscope-cli locate` and `device` against simulated analyzers on loopback addresses.
#include "simulator.h"
#include "support/file_bytes.h"

#include "support/samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two analyzers on addresses of their own, serving a small set of files.
class CliDevice : public ::testing::Test {
protected:
    // TestAddress(2) and TestAddress(3) give the two analyzers their addresses. The locate test
    // picks out this fixture's rows by these exact strings, so it works even when simulators from
    // other tests answer on the same loopback network.
    const QString kFirst = TestAddress(2);
    const QString kSecond = TestAddress(3);

    // SetUp builds the served folder from the sample set and keeps only the monitor and scope
    // samples. It renames the monitor sample and adds a text file, so the listing holds exactly
    // three names. It then starts one simulator process for both analyzers, with a key log in
    // work_.
    void SetUp() override
    {
        const QString files = files_.path();
        WriteRt4410Samples(files);
        QDir dir(files);
        // Every other sample is removed so that ListGivesNamesSizesAndServerTimes can compare the
        // full set of names, not just a subset.
        for (const QString& name : dir.entryList(QDir::Files))
            if (name != QLatin1String("rt4410_monitor.pqa") && name != QLatin1String("rt4410_scope.pqa"))
                dir.remove(name);
        // The space in the new name checks that a name with a space passes unchanged through FTP
        // commands and through local path building.
        ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("rt4410_monitor.pqa")), dir.filePath(QStringLiteral("REC 0001.pqa"))));
        // A small file that is not a recording, listed beside the recordings. The get and failure
        // tests use it as a second download.
        SaveBytes(dir.filePath(QStringLiteral("notes.txt")), "812 bytes? no: a few\n");
        // "--ftp-port 0" lets the simulator pick its FTP ports, which tests read back through
        // Port(). Keys sent to either analyzer are appended to keys.log in work_, and
        // KeysArriveInOrderWithTheirCodes reads that file.
        sim_ = std::make_unique<SimulatedAnalyzers>(QStringList{
            QStringLiteral("--analyzer"), QStringLiteral("Lab A@") + kFirst, QStringLiteral("--analyzer"),
            QStringLiteral("Lab B@") + kSecond, QStringLiteral("--ftp-port"), QStringLiteral("0"),
            QStringLiteral("--files"), files, QStringLiteral("--key-log"), work_.filePath(QStringLiteral("keys.log"))});
        // A fatal failure in SetUp stops gtest from running the test body, so no test runs against
        // a simulator that failed to start.
        ASSERT_TRUE(sim_->Ok()) << sim_->Error().toStdString();
    }

    // The index follows the order of the --analyzer options, so 0 is kFirst and 1 is kSecond. The
    // key test passes 1.
    QString Port(int analyzer = 0) const { return QString::number(sim_->Analyzers().at(analyzer).ftpPort); }
    // Path of the source copy in files_, which downloads are compared against byte for byte.
    QString Source(const char* name) const { return files_.filePath(QString::fromLatin1(name)); }
    QString Work(const QString& name) const { return work_.filePath(name); }
    // Runs the CLI with work_ as its working folder. Default download names and relative --out
    // paths therefore land in work_, where the folder checks at the end of tests look.
    CliResult Run(const QStringList& arguments, const QStringList& environment = {})
    {
        return RunCli(arguments, work_.path(), environment);
    }

    QTemporaryDir files_;
    QTemporaryDir work_;
    std::unique_ptr<SimulatedAnalyzers> sim_;
};

TEST_F(CliDevice, LocateFindsBothAnalyzersOnTheLoopbackBroadcast)
{
    // A datagram to the loopback broadcast address reaches simulators on loopback addresses, and
    // the CLI waits one second for replies.
    const CliResult result = Run({"locate", "--address", "127.255.255.255", "--wait", "1", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(result.out).array();
    // Other tests may run simulators at the same time; ours must be there, once each.
    QMap<QString, QJsonObject> byAddress;
    for (const QJsonValue& row : rows) {
        const QString address = row[QStringLiteral("address")].toString();
        // A second row for one address would mean the CLI failed to merge two replies from the
        // same analyzer.
        EXPECT_FALSE(byAddress.contains(address)) << "two rows for " << address.toStdString();
        byAddress.insert(address, row.toObject());
    }
    ASSERT_TRUE(byAddress.contains(kFirst)) << result.out.toStdString();
    ASSERT_TRUE(byAddress.contains(kSecond)) << result.out.toStdString();
    EXPECT_EQ(byAddress[kFirst][QStringLiteral("name")].toString(), QStringLiteral("Lab A"));
    EXPECT_EQ(byAddress[kSecond][QStringLiteral("name")].toString(), QStringLiteral("Lab B"));
    // 3527 is the port from the discovery reply. It is not the ephemeral FTP port the simulator
    // chose.
    EXPECT_EQ(byAddress[kFirst][QStringLiteral("port")].toInt(), 3527);

    // Aiming directly at kSecond gives a single row, so the text table can be compared whole.
    const CliResult text = Run({"locate", "--address", kSecond, "--wait", "0.5"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The Address column is as wide as its longest entry but never narrower than the seven-letter
    // header. For a nine-character address the width is 9, so "Address" gets two padding spaces.
    // The Name column is seven wide, and two spaces separate the columns.
    const qsizetype width = std::max<qsizetype>(7, kSecond.size());
    EXPECT_EQ(QString::fromUtf8(text.out), QStringLiteral("Name   ") + QStringLiteral("Address").leftJustified(width) +
                                               QStringLiteral("  Port\nLab B  ") + kSecond.leftJustified(width) +
                                               QStringLiteral("  3527\n"));
}

TEST_F(CliDevice, LocateWhereNobodyAnswersGivesAnEmptyList)
{
    // No simulator runs on TestAddress(250), so nothing answers within the 0.3 s wait.
    const CliResult json = Run({"locate", "--address", TestAddress(250), "--wait", "0.3", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(json.out).array(), QJsonArray());
    // QJsonDocument::fromJson on unparsable output also gives an empty array(). Checking isArray()
    // proves the CLI really printed an empty JSON array.
    EXPECT_TRUE(QJsonDocument::fromJson(json.out).isArray());
    const CliResult text = Run({"locate", "--address", TestAddress(250), "--wait", "0.3"});
    EXPECT_EQ(QString::fromUtf8(text.out), QStringLiteral("No analyzer answered.\n"));

    // A host name in place of a dotted address and a wait that is not a number are usage errors.
    // They give exit code 2, apart from the exit code 1 used for runtime failures.
    for (const QStringList& bad : {QStringList{"locate", "--address", "analyzer.local"}, QStringList{"locate", "--wait", "x"}}) {
        const CliResult usage = Run(bad);
        EXPECT_EQ(usage.exitCode, 2) << bad.join(' ').toStdString();
    }
}

TEST_F(CliDevice, ListGivesNamesSizesAndServerTimes)
{
    const CliResult result = Run({"device", kFirst, "list", "--json", "--ftp-port", Port()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QMap<QString, QJsonObject> byName;
    for (const QJsonValue& row : QJsonDocument::fromJson(result.out).array())
        byName.insert(row[QStringLiteral("name")].toString(), row.toObject());
    // QMap keys are sorted by code point, so "REC 0001.pqa" comes before the lowercase names.
    EXPECT_EQ(byName.keys(), (QStringList{"REC 0001.pqa", "notes.txt", "rt4410_scope.pqa"}));
    for (const QString& name : byName.keys()) {
        // The served copies live under the analyzer root's /mmc/ folder. Sizes and times are
        // checked against those copies, not against files_.
        const QFileInfo served(sim_->Analyzers().at(0).root + QStringLiteral("/mmc/") + name);
        // JSON numbers arrive as doubles and are turned back into qint64 for an exact comparison.
        EXPECT_EQ(qint64(byName[name][QStringLiteral("size")].toDouble()), served.size()) << name.toStdString();
        // MDTM gives the time to the second, in UTC.
        const QDateTime modified = QDateTime::fromString(byName[name][QStringLiteral("modified")].toString(), Qt::ISODate);
        ASSERT_TRUE(modified.isValid()) << name.toStdString();
        // Only whole seconds are compared, because MDTM drops fractions.
        EXPECT_EQ(modified.toSecsSinceEpoch(), served.lastModified().toSecsSinceEpoch()) << name.toStdString();
    }

    const CliResult text = Run({"device", kFirst, "list", "--ftp-port", Port()});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("REC 0001.pqa")) << text.out.toStdString();
    // In text mode sizes go through SizeText, so at least one listed file is shown in kB.
    EXPECT_TRUE(text.out.contains(" kB\n")) << text.out.toStdString();
}

TEST_F(CliDevice, GetCopiesByteForByte)
{
    // Without --out, the file keeps its remote name and goes into the working folder.
    const CliResult here = Run({"device", kFirst, "get", "REC 0001.pqa", "--ftp-port", Port()});
    ASSERT_EQ(here.exitCode, 0) << here.err.toStdString();
    EXPECT_EQ(ReadBytes(Work(QStringLiteral("REC 0001.pqa"))), ReadBytes(Source("REC 0001.pqa")));

    // When --out names an existing folder, the file is written inside it under its remote name.
    QDir(work_.path()).mkdir(QStringLiteral("into"));
    const CliResult folder = Run({"device", kFirst, "get", "rt4410_scope.pqa", "--out", "into", "--ftp-port", Port()});
    ASSERT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    EXPECT_EQ(ReadBytes(Work(QStringLiteral("into/rt4410_scope.pqa"))), ReadBytes(Source("rt4410_scope.pqa")));

    // When --out names a path that does not exist, the file is written under that name.
    const CliResult named = Run({"device", kFirst, "get", "notes.txt", "--out", "n.txt", "--ftp-port", Port()});
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(ReadBytes(Work(QStringLiteral("n.txt"))), ReadBytes(Source("notes.txt")));
}

TEST_F(CliDevice, FailuresExitOneWithOneLineAndKeepLocalFiles)
{
    // keep.pqa already exists before the failing cases run. Every case must leave its content as
    // it was, including the get cases that aim at it.
    SaveBytes(Work(QStringLiteral("keep.pqa")), "old content");
    struct Case {
        const char* what;
        QStringList arguments;
        QStringList environment;
        const char* message;
    };
    // Each case gives its arguments, extra environment and a fragment that the single error line
    // must contain. The environment variables override the FTP password or user to make the login
    // fail. TestAddress(251) has no simulator. The key case expects the wording "answered" where
    // the others expect "answers".
    const Case cases[] = {
        {"missing file", {"device", kFirst, "get", "GONE.pqa", "--out", "keep.pqa", "--ftp-port", Port()}, {}, "no such file"},
        {"refused login", {"device", kFirst, "list", "--ftp-port", Port()}, {"GRIDSCOPE_FTP_PASSWORD=Wr0ngSecret"}, "refused the login"},
        {"refused login on get", {"device", kFirst, "get", "notes.txt", "--out", "keep.pqa", "--ftp-port", Port()},
         {"GRIDSCOPE_FTP_USER=nobody"}, "refused the login"},
        {"nothing listens", {"device", TestAddress(251), "list"}, {}, "no analyzer answers"},
        {"no analyzer for keys", {"device", TestAddress(251), "key", "0x28"}, {}, "no analyzer answered"},
        {"no analyzer for the screen", {"device", TestAddress(251), "screen", "--out", "s.png"}, {}, "no analyzer answers"},
    };
    for (const Case& c : cases) {
        // RunCli is called directly with a larger fourth argument than Run uses. The finished
        // check separates a process that exited from one that RunCli had to stop.
        const CliResult result = RunCli(c.arguments, work_.path(), c.environment, 20000);
        EXPECT_TRUE(result.finished) << c.what;
        EXPECT_EQ(result.exitCode, 1) << c.what;
        // Exactly one newline on stderr means each failure is reported as a single line.
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << c.what << ": " << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.message))) << c.what << ": " << result.err.toStdString();
        // Neither password string may appear in any message.
        EXPECT_FALSE(result.err.contains(QLatin1String("Wr0ngSecret"))) << c.what;
        EXPECT_FALSE(result.err.contains(QLatin1String("kTwarex"))) << c.what;
        EXPECT_EQ(ReadBytes(Work(QStringLiteral("keep.pqa"))), QByteArray("old content")) << c.what;
    }
    // Besides keep.pqa, no visible file is left behind: no partial download and no screen file.
    EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files), (QStringList{"keep.pqa"}));
}

TEST_F(CliDevice, UsageErrors)
{
    // Each case must be rejected with exit code 2. The cases are: remote names with a path, a key
    // above 255, an unknown key name, no key, an unsupported screen extension, screen without
    // --out, a host name instead of an address, an unknown subcommand, and a port above 65535.
    const QStringList cases[] = {
        {"device", kFirst, "get", "../etc/passwd"},
        {"device", kFirst, "get", "a/b"},
        {"device", kFirst, "key", "256"},
        {"device", kFirst, "key", "nokey"},
        {"device", kFirst, "key"},
        {"device", kFirst, "screen", "--out", "s.jpg"},
        {"device", kFirst, "screen"},
        {"device", "analyzer", "list"},
        {"device", kFirst, "erase"},
        {"device", kFirst, "list", "--ftp-port", "70000"},
    };
    for (const QStringList& arguments : cases) {
        const CliResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString() << ": " << result.err.toStdString();
    }
    // None of the rejected commands may create a file in the working folder.
    EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(CliDevice, KeysArriveInOrderWithTheirCodes)
{
    // Keys are given in different forms: hex, decimal, name, function-key name and the top value
    // 0xff. F5 is 0x2C because the function keys run from 0x28 for F1, and 0x28 + 4 = 0x2C.
    const CliResult result = Run({"device", kSecond, "key", "0x28", "44", "enter", "F5", "0xff", "--ftp-port", Port(1)});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Each line of the simulator's log holds the receiving address and the code in decimal and in
    // hex. The line order shows the keys arrived in the order given.
    EXPECT_EQ(QString::fromUtf8(ReadBytes(Work(QStringLiteral("keys.log")))),
              QStringLiteral("%1 40 0x28\n%1 44 0x2C\n%1 13 0x0D\n%1 44 0x2C\n%1 255 0xFF\n").arg(kSecond));
}

TEST_F(CliDevice, ScreenCaptureIsTheAnalyzersPicture)
{
    // The simulator draws the screen into tmp/tftp_screen.bmp under the analyzer root. Reading it
    // before and after the request shows a new picture was drawn.
    const QString served = sim_->Analyzers().at(0).root + QStringLiteral("/tmp/tftp_screen.bmp");
    const QByteArray before = ReadBytes(served);

    const CliResult bmp = Run({"device", kFirst, "screen", "--out", "screen.bmp", "--ftp-port", Port()});
    ASSERT_EQ(bmp.exitCode, 0) << bmp.err.toStdString();
    const QByteArray fresh = ReadBytes(served);
    EXPECT_NE(fresh, before) << "each request draws a new picture";
    // With a .bmp output the served bytes are copied unchanged.
    EXPECT_EQ(ReadBytes(Work(QStringLiteral("screen.bmp"))), fresh);

    // With a .png output the picture is converted. The test compares pixels after both images are
    // converted to RGB32, since the stored formats differ.
    const CliResult png = Run({"device", kFirst, "screen", "--out", "screen.png", "--ftp-port", Port()});
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    const QImage saved(Work(QStringLiteral("screen.png")), "PNG");
    const QImage expected = QImage::fromData(ReadBytes(served));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(320, 240));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

// A server that refuses passive mode still serves: the client turns to active mode.
TEST(CliDeviceActive, DownloadWhenPassiveIsRefused)
{
    QTemporaryDir files;
    QTemporaryDir work;
    WriteRt4410Samples(files.path());
    // "--active-only" makes the simulator refuse passive mode, so list and get only succeed if the
    // client falls back to active mode.
    SimulatedAnalyzers sim({QStringLiteral("--analyzer"), QStringLiteral("Old@") + TestAddress(20), QStringLiteral("--ftp-port"),
                            QStringLiteral("0"), QStringLiteral("--active-only"), QStringLiteral("--files"), files.path()});
    ASSERT_TRUE(sim.Ok()) << sim.Error().toStdString();
    const QString port = QString::number(sim.Analyzers().at(0).ftpPort);
    const CliResult list = RunCli({"device", TestAddress(20), "list", "--json", "--ftp-port", port}, work.path());
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // This folder keeps the whole sample set, so at least five entries are expected.
    EXPECT_GE(QJsonDocument::fromJson(list.out).array().size(), 5);
    const CliResult get = RunCli({"device", TestAddress(20), "get", "rt4410_monitor.pqa", "--ftp-port", port}, work.path());
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(ReadBytes(work.filePath(QStringLiteral("rt4410_monitor.pqa"))), ReadBytes(files.filePath(QStringLiteral("rt4410_monitor.pqa"))));
}

} // namespace

namespace {

// A fresh memory card lists as empty; a card without the folder is an error.
TEST(CliDeviceEmpty, EmptyAndMissingRecordingFolder)
{
    QTemporaryDir files;
    QTemporaryDir work;
    SimulatedAnalyzers sim({QStringLiteral("--analyzer"), QStringLiteral("New@") + TestAddress(30), QStringLiteral("--ftp-port"),
                            QStringLiteral("0"), QStringLiteral("--files"), files.path()});
    ASSERT_TRUE(sim.Ok()) << sim.Error().toStdString();
    const QString port = QString::number(sim.Analyzers().at(0).ftpPort);
    // An empty files folder serves an empty /mmc/ folder, which must list as an empty JSON array
    // and exit code 0.
    const CliResult empty = RunCli({"device", TestAddress(30), "list", "--json", "--ftp-port", port}, work.path());
    ASSERT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(empty.out).isArray());
    EXPECT_EQ(QJsonDocument::fromJson(empty.out).array().size(), 0);

    // rmdir only removes an empty folder, so success here also confirms the served mmc folder held
    // nothing.
    ASSERT_TRUE(QDir(sim.Analyzers().at(0).root).rmdir(QStringLiteral("mmc")));
    const CliResult missing = RunCli({"device", TestAddress(30), "list", "--ftp-port", port}, work.path());
    EXPECT_EQ(missing.exitCode, 1);
    // The error message names the missing folder.
    EXPECT_TRUE(missing.err.contains(QLatin1String("/mmc/"))) << missing.err.toStdString();
}

} // namespace

namespace {

// A server that takes the connection and never greets: the command gives up, it does not hang.
TEST(CliDeviceSilent, ServerThatNeverAnswersTimesOut)
{
    QProcess silent;
    // The inline Python script binds port 0 on TestAddress(40) and prints the port it got. It
    // accepts one connection and then sleeps 60 s without ever sending a greeting.
    silent.start(SimulatedAnalyzers::Python(),
                 {QStringLiteral("-c"), QStringLiteral("import socket, sys, time\n"
                                                       "s = socket.socket(); s.bind((sys.argv[1], 0)); s.listen(4)\n"
                                                       "print(s.getsockname()[1], flush=True)\n"
                                                       "c = s.accept(); time.sleep(60)\n"),
                  TestAddress(40)});
    // The CLI cannot start until the port number has been printed.
    ASSERT_TRUE(silent.waitForReadyRead(10000));
    const QString port = QString::fromUtf8(silent.readLine()).trimmed();
    QTemporaryDir work;
    const CliResult result =
        RunCli({"device", TestAddress(40), "list", "--ftp-port", port, "--timeout", "1"}, work.path(), {}, 20000);
    // The listener is killed after the run so its sleep does not outlive the test.
    silent.kill();
    silent.waitForFinished(2000);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QLatin1String("did not answer in time"))) << result.err.toStdString();
    EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1);
}

} // namespace
