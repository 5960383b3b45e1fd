// A failed export never leaves a broken file behind nor harms the file it would have replaced.
#include "export/workbook_writer.h"
#include "model/errors.h"
#include "workbook_peers.h"
#include "workbook_sample.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Bytes compared after a failed export, to show that the file already in place is unchanged.
const QByteArray kEarlierExport = "an earlier export";

// Writes beyond the limit fail as on a full disk (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
    // Saves the current limit and sets SIGXFSZ to be ignored, so that a write past the limit
    // returns an error instead of ending the process. Only the soft limit is lowered; the hard
    // limit is kept.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the old handler, so no write can go past the lowered limit
        // once that handler is back.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// Tells whether a file could be created in folder; the probe is removed either way.
bool CanCreateFilesIn(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    const bool created = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return created;
}

QByteArray Content(const QString& file)
{
    QFile in(file);
    // An empty array when the file cannot be opened.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void WriteEarlierExport(const QString& file)
{
    QFile out(file);
    // Inside this void helper, a failing ASSERT_TRUE returns only from the helper, not from the
    // test.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kEarlierExport);
}

mode_t ModeOf(const QString& file)
{
    struct stat status {};
    // Only the permission bits (07777) are kept; 0 when stat fails.
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QStringList Entries(const QString& folder)
{
    // Hidden entries are listed too, so a leftover dot file is still counted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Larger than the .xls writer keeps in memory, so that it goes through its temporary file.
VSampleWorkbook BigSample()
{
    // One heading plus 59999 rows of ten numbers, 599991 cells, with all ten columns given one
    // width.
    VSampleSheet sheet{QStringLiteral("Measurements 1"), 8, {{0, 9, 2720}}, {}};
    sheet.cells.push_back({0, 0, QStringLiteral("Time"), VCellStyle::Heading});
    for (int row = 1; row < 60000; ++row) {
        for (int column = 0; column < 10; ++column)
            sheet.cells.push_back({row, column, 230.0 + row * 0.001 + column / 7.0, VCellStyle::Number});
    }
    return {sheet};
}

enum class Trouble { None, MissingFolder, UnwritableFolder, FolderInTheWay, WriteFailsMidway, WriteFailsAtTheEnd, RowOutOfRange };

struct SaveCase {
    const char* name;
    Trouble trouble;
    bool earlierExport;
};

const SaveCase kCases[] = {
    {"success replaces the earlier file", Trouble::None, true},
    {"success makes a new file", Trouble::None, false},
    {"folder missing", Trouble::MissingFolder, false},
    {"folder not writable", Trouble::UnwritableFolder, true},
    {"folder named like the file", Trouble::FolderInTheWay, false},
    {"write fails midway", Trouble::WriteFailsMidway, true},
    {"write fails in the last bytes", Trouble::WriteFailsAtTheEnd, true},
    {"row past the sheet", Trouble::RowOutOfRange, true},
};

struct Variant {
    VWorkbookFormat format;
    bool big;
};

class WorkbookSave : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        // The temporary folder is only named here; nothing creates it, so the check on
        // Entries(temp_) holds when no files are left in it.
        ASSERT_TRUE(dir_.isValid());
        temp_ = dir_.filePath(QStringLiteral("tmp"));
        qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(temp_));
        sample_ = GetParam().big ? BigSample() : ManyStringsSample();
        // With umask 022 a new file is created 0666 & ~022 = 0644, which the success case checks.
        oldUmask_ = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(oldUmask_);
        qunsetenv("GRIDSCOPE_TEMP_DIR");
    }

    QString FileName() const
    {
        return GetParam().format == VWorkbookFormat::Xls ? QStringLiteral("book.xls") : QStringLiteral("book.xlsx");
    }

    // Writes the sample to target; throws what the writer throws.
    void Export(const QString& target, Trouble trouble)
    {
        const auto writer = VWorkbookWriter::Create(GetParam().format);
        WriteSample(*writer, sample_);
        if (trouble == Trouble::RowOutOfRange)
            writer->WriteNumber(writer->MaxRows(), 0, 1.0);
        if (trouble == Trouble::WriteFailsMidway || trouble == Trouble::WriteFailsAtTheEnd) {
            // Measured by a full export with no limit, before the limit object exists. For
            // example, a 1000-byte file gets a limit of 500 midway or 984 at the end.
            const qint64 size = FullSize();
            const FileSizeLimit limit(rlim_t(trouble == Trouble::WriteFailsMidway ? size / 2 : size - 16));
            // The limit lasts until the return or until Save throws, and is restored by the
            // destructor in both cases.
            writer->Save(target);
            return;
        }
        writer->Save(target);
    }

    qint64 FullSize()
    {
        // Written at the top of dir_, outside the case folders, so it never shows up in
        // Entries(folder).
        const QString file = dir_.filePath(QStringLiteral("full-") + FileName());
        Export(file, Trouble::None);
        const qint64 size = QFileInfo(file).size();
        QFile::remove(file);
        return size;
    }

    QTemporaryDir dir_;
    QString temp_;
    VSampleWorkbook sample_;
    mode_t oldUmask_ = 022;
};

TEST_P(WorkbookSave, FailuresLeaveNoFileAndKeepTheEarlierOne)
{
    for (const SaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case works in its own folder, named after the case.
        const QString folder = dir_.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        QString target = QDir(folder).filePath(FileName());
        if (c.earlierExport) {
            WriteEarlierExport(target);
            // Mode 0640 differs from the 0644 a new file gets, so a replaced file can be told
            // apart by its mode.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        switch (c.trouble) {
        case Trouble::MissingFolder:
            // The subfolder "missing" is never created.
            target = QDir(folder).filePath(QStringLiteral("missing/") + FileName());
            break;
        case Trouble::FolderInTheWay:
            ASSERT_TRUE(QDir(folder).mkdir(FileName()));
            break;
        case Trouble::UnwritableFolder:
            // Read and execute only, so entries cannot be created in it.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
            // Permissions do not stop root; a folder of the process file system does.
            if (CanCreateFilesIn(folder))
                target = QStringLiteral("/proc/self/") + FileName();
            break;
        case Trouble::None:
        case Trouble::WriteFailsMidway:
        case Trouble::WriteFailsAtTheEnd:
        case Trouble::RowOutOfRange:
            break;
        }

        if (c.trouble == Trouble::None) {
            Export(target, c.trouble);
            // A replaced file keeps its permissions; a new one gets those the umask allows.
            EXPECT_EQ(ModeOf(target), c.earlierExport ? 0640u : 0644u);
            // The big sample is only checked for its mode, not read back by Python.
            if (!GetParam().big) {
                const auto sheets = ReadWithPythonPeer(target);
                ASSERT_TRUE(sheets);
                ExpectSameWorkbook(sample_, *sheets, GetParam().format);
            }
        } else {
            try {
                Export(target, c.trouble);
                ADD_FAILURE() << "no error";
            } catch (const VError& error) {
                // This error is not about a file, so its message is not checked for the path.
                if (c.trouble != Trouble::RowOutOfRange) {
                    EXPECT_TRUE(error.Message().contains(target)) << error.what();
                }
            }
        }

        // Write permission comes back so that the folder can be listed and later deleted with
        // dir_.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList left = Entries(folder);
        // The folder at the target path must be left in place and empty.
        if (c.trouble == Trouble::FolderInTheWay) {
            EXPECT_EQ(left, QStringList{FileName()});
            EXPECT_TRUE(QFileInfo(target).isDir());
            EXPECT_TRUE(QDir(target).isEmpty());
        } else if (c.earlierExport || c.trouble == Trouble::None) {
            // When an earlier export existed, exactly one file is left, and after a failure it
            // still holds the earlier bytes.
            EXPECT_EQ(left, QStringList{FileName()}) << "no temporary file left over";
            if (c.trouble != Trouble::None) {
                EXPECT_EQ(Content(QDir(folder).filePath(FileName())), kEarlierExport);
            }
        } else {
            // A failed export into a folder without an earlier file leaves nothing behind.
            EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
        }
        EXPECT_TRUE(Entries(temp_).isEmpty()) << "temporary files: " << Entries(temp_).join(',').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookSave,
                         ::testing::Values(Variant{VWorkbookFormat::Xls, false}, Variant{VWorkbookFormat::Xls, true},
                                           Variant{VWorkbookFormat::Xlsx, false}),
                         [](const auto& info) {
                             // Test names such as Xls, XlsBig and Xlsx.
                             return std::string(info.param.format == VWorkbookFormat::Xls ? "Xls" : "Xlsx")
                                 + (info.param.big ? "Big" : "");
                         });

// A big .xls workbook is renamed from the temporary folder into place; from another file
// system it is copied instead.
TEST(XlsWorkbookSave, TemporaryFolderOnAnotherFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString memoryFolder = QStringLiteral("/dev/shm");
    struct stat here {}, there {};
    // Skipped when /dev/shm is missing or on the same device as the test folder, since then no
    // copy across file systems happens.
    if (::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 || ::stat("/dev/shm", &there) != 0
        || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at " << memoryFolder.toStdString();
    QTemporaryDir temp(memoryFolder + QStringLiteral("/workbook-test-XXXXXX"));
    ASSERT_TRUE(temp.isValid());
    qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(temp.path()));
    const QString target = dir.filePath(QStringLiteral("book.xls"));
    {
        const auto writer = VWorkbookWriter::Create(VWorkbookFormat::Xls);
        WriteSample(*writer, BigSample());
        writer->Save(target);
    }
    qunsetenv("GRIDSCOPE_TEMP_DIR");
    EXPECT_TRUE(Entries(temp.path()).isEmpty());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                                 "print(s.nrows, s.ncols, s.cell_value(0, 0), s.cell_value(59999, 9))"),
                  target});
    // Waits up to five minutes for xlrd to read the 60000 rows.
    ASSERT_TRUE(python.waitForFinished(300000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("60000 10 Time %1").arg(230.0 + 59999 * 0.001 + 9 / 7.0, 0, 'g', QLocale::FloatingPointShortest))
        << python.readAllStandardError().toStdString();
}

} // namespace
