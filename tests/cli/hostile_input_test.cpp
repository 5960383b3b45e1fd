// `gridscope-cli` faced with awkward names and places: control characters, names that are not
// UTF-8, FIFOs, an export onto its own input, a full disk, stale staging folders.
#include "support/kls8000_writer.h"
#include "support/file_bytes.h"
#include "support/rt4410_writer.h"
#include "support/samples.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The byte arrays keep raw control bytes so they can be compared exactly.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result RunProgram(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

Result RunCli(const QStringList& arguments, const QString& folder)
{
    return RunProgram(QStringLiteral(GRIDSCOPE_CLI_PATH), arguments, folder);
}

// The SHA-256 of the whole file is used to prove the input is unchanged.
QByteArray Hash(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class CliHostile : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    Result Cli(const QStringList& arguments) { return RunCli(arguments, dir_.path()); }
    QTemporaryDir dir_;
};

TEST_F(CliHostile, TextFromTheFileCannotControlTheTerminal)
{
    Rt4410Description d;
    d.type = 0x03;
    d.series[{1, 0}] = {230.0f};
    // The date and time fields carry a carriage return, an escape sequence and a newline.
    d.events = {{1, 0, 150.0f, "01/09/2017\r\x1B[2J", "00:00:01\nforged line"}};
    SaveBytes(Path("events.pqa"), WriteRt4410(d));
    SaveBytes(Path("heading.csv"), "TIME,FREQ AVG,\x1B]0;title\x07\r\n2017/09/01 13:30:00,60,1\r\n");

    const Result events = Cli({"info", "events.pqa"});
    ASSERT_EQ(events.exitCode, 0) << events.err.toStdString();
    // info prints such bytes as backslash escapes, so "\\r" and "\\n" appear literally.
    EXPECT_TRUE(events.out.contains("01/09/2017\\r\\x1B[2J")) << events.out.toStdString();
    EXPECT_TRUE(events.out.contains("00:00:01\\nforged line")) << events.out.toStdString();
    const Result heading = Cli({"info", "heading.csv"});
    EXPECT_EQ(heading.err, "gridscope-cli info: warning: heading.csv: column 3: unknown heading \"\\x1B]0;title\\x07\"; "
                           "the column was skipped\n");
    // Every byte of stdout and stderr must be a newline or 0x20 and above. Bytes from 0x80 pass
    // because they are compared as unsigned.
    for (const Result* result : {&events, &heading})
        for (const char c : result->out + result->err)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);

    // Export warnings carry the file and column, like info's.
    const Result exported = Cli({"export", "heading.csv", "--format", "csv", "--out", "h.csv"});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_TRUE(exported.err.startsWith("gridscope-cli export: warning: heading.csv: column 3: unknown heading \"\\x1B"))
        << exported.err.toStdString();
}

TEST_F(CliHostile, NamesAndPlacesThatAreNotPlainFiles)
{
    WriteRt4410Samples(dir_.path());
    // A Latin-1 name on a UTF-8 system: the file is found, not "no such file".
    const QByteArray latin1 = QFile::encodeName(Path("rt4410_monitor.pqa")).replace("monitor", "m\xF6nitor");
    // The POSIX calls take byte names, which a QString path cannot hold for a name that is not
    // UTF-8.
    ASSERT_EQ(::rename(QFile::encodeName(Path("rt4410_monitor.pqa")).constData(), latin1.constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.pqa")).constData(), 0600), 0);
    QDir().mkpath(Path("folder.pqa"));

    // Arguments as raw bytes, the way a shell hands them over: run through /bin/sh with the name
    // from the environment.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    // printf in the shell produces the raw byte of the name. "$0" is the executable path, passed
    // as the argument after the script.
    const QByteArray script = "exec \"$0\" info \"$(printf 'rt4410_m\\366nitor.pqa')\"";
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral(GRIDSCOPE_CLI_PATH)});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains("Data type = Monitor"));
    ::unlink(latin1.constData()); // QTemporaryDir cannot name it to remove it

    struct Row {
        const char* file;
        QByteArray err;
    };
    const Row rows[] = {
        {"fifo.pqa", "gridscope-cli info: fifo.pqa: is not a regular file\n"},
        {"folder.pqa", "gridscope-cli info: folder.pqa: is a folder, not a recording file\n"},
        {"missing.pqa", "gridscope-cli info: missing.pqa: no such file\n"},
    };
    for (const Row& row : rows) {
        const Result result = Cli({"info", row.file}); // a FIFO without a writer must not block
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, row.err);
    }
}

TEST_F(CliHostile, ExportNeverReplacesItsInput)
{
    WriteRt4410Samples(dir_.path());
    // A name that holds ".pqa" opens as a recording, and its workbook would take the same name.
    ASSERT_TRUE(QFile::rename(Path("rt4410_monitor.pqa"), Path("rec.pqa.xls")));
    const QByteArray before = Hash(Path("rec.pqa.xls"));
    const Result result = Cli({"export", "rec.pqa.xls", "--out", "rec.pqa.xls"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gridscope-cli export: Cannot write rec.pqa.xls: it is the recording being exported; choose "
                          "another name\n");
    EXPECT_EQ(Hash(Path("rec.pqa.xls")), before);
    // The refused export leaves no hidden staging folders behind.
    EXPECT_TRUE(QDir(dir_.path()).entryList({".*-export-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(CliHostile, StagingFoldersOfKilledExportsAreCleared)
{
    WriteRt4410Samples(dir_.path());
    QProcess finished;
    // `true` exits at once, so its process id belongs to no running process. A fixed fallback is
    // used when no id is reported.
    finished.start(QStringLiteral("true"), {});
    ASSERT_TRUE(finished.waitForFinished());
    const qint64 deadPid = finished.processId() > 0 ? finished.processId() : 0x7FFFFFF0;
    // Staging folders are named ".<base>-export-<pid>-<suffix>". A run clears those whose pid has
    // died and keeps those of a live pid, here the test's own.
    const QString stale = QStringLiteral(".out-export-%1-AbC123").arg(deadPid);
    const QString live = QStringLiteral(".out-export-%1-XyZ789").arg(::getpid());
    for (const QString& folder : {stale, live}) {
        QDir().mkpath(Path(folder));
        SaveBytes(Path(folder + "/out - Summary.csv"), "half written");
    }
    const Result result = Cli({"export", "rt4410_flicker.pqa", "--format", "csv", "--out", "out.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path(stale)));
    EXPECT_TRUE(QFileInfo::exists(Path(live))) << "a running export keeps its folder";
}

TEST_F(CliHostile, FullDiskIsNamed)
{
    WriteRt4410Samples(dir_.path());
    QDir().mkpath(Path("small"));
    // A 64 KiB file system in a private mount namespace, where one can be had.
    if (RunProgram(QStringLiteral("unshare"), {"-m", "true"}, dir_.path()).exitCode != 0)
        GTEST_SKIP() << "no mount namespace here";
    for (const char* format : {"xls", "xlsx", "csv"}) {
        // A 64 KiB tmpfs is mounted on "small" inside the namespace, and then the export is exec'd
        // there for each format.
        const QString script = QStringLiteral("mount -t tmpfs -o size=64k tmpfs small && exec \"$0\" export "
                                              "rt4410_monitor.pqa --format %1 --out small/x.%1")
                                   .arg(QLatin1String(format));
        const Result result = RunProgram(QStringLiteral("unshare"), {"-m", "sh", "-c", script, QStringLiteral(GRIDSCOPE_CLI_PATH)},
                                  dir_.path());
        // A mount failure means the environment cannot host the test, not that the export failed.
        if (result.err.contains("mount:"))
            GTEST_SKIP() << result.err.toStdString();
        EXPECT_EQ(result.exitCode, 1) << format;
        EXPECT_TRUE(result.err.startsWith("gridscope-cli export: Cannot write small/x"));
        // The message names the file being written and ends with the system error text.
        EXPECT_TRUE(result.err.endsWith(": No space left on device\n")) << result.err.toStdString();
    }
}

TEST_F(CliHostile, ImageLibrariesStayOffStderr)
{
    // A PNG with a damaged ancillary chunk: libpng warns and goes on.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png = PngBytes(image);
    png.insert(33, QByteArray("\0\0\0\x04tEXtab\0c\0\0\0\0", 16)); // after IHDR, with a wrong CRC
    Kls8000Recording r;
    r.recordType = 0x08;
    r.picture = png;
    // The damaged image is embedded as the recording's picture, so info must decode it.
    SaveBytes(Path("k.pqa"), WriteKls8000(r));
    const Result result = Cli({"info", "k.pqa"});
    EXPECT_EQ(result.exitCode, 0);
    // Any stderr line not carrying the program's own prefix would be a library writing directly to
    // stderr.
    for (const QByteArray& line : result.err.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("gridscope-cli info: ")) << line.toStdString();
}

} // namespace
