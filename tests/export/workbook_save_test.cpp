// A failed export never leaves a broken file behind nor harms the file it would have replaced.
#include "export/workbook_writer.h"
#include "model/errors.h"
#include "workbook_peers.h"
#include "workbook_sample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

const QByteArray kEarlierExport = "an earlier export";

// Writes beyond the limit fail as on a full disk (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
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
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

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
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void WriteEarlierExport(const QString& file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kEarlierExport);
}

enum class Trouble { None, MissingFolder, UnwritableFolder, FolderInTheWay, WriteFailsMidway, WriteFailsAtTheEnd, RowOutOfRange };

struct SaveCase {
    const char* name;
    Trouble trouble;
    bool earlierExport;
};

const SaveCase kCases[] = {
    {"success replaces the earlier file", Trouble::None, true},
    {"folder missing", Trouble::MissingFolder, false},
    {"folder not writable", Trouble::UnwritableFolder, true},
    {"folder named like the file", Trouble::FolderInTheWay, false},
    {"write fails midway", Trouble::WriteFailsMidway, true},
    {"write fails in the last bytes", Trouble::WriteFailsAtTheEnd, true},
    {"row past the sheet", Trouble::RowOutOfRange, true},
};

class WorkbookSave : public ::testing::TestWithParam<VWorkbookFormat> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
    }
    void TearDown() override { qunsetenv("GRIDSCOPE_TEMP_DIR"); }

    QString FileName() const { return GetParam() == VWorkbookFormat::Xls ? QStringLiteral("book.xls") : QStringLiteral("book.xlsx"); }

    // Writes a workbook of some size to target; throws what the writer throws.
    void Export(const QString& target, Trouble trouble)
    {
        const auto writer = VWorkbookWriter::Create(GetParam());
        WriteSample(*writer, ManyStringsSample());
        if (trouble == Trouble::RowOutOfRange)
            writer->WriteNumber(writer->MaxRows(), 0, 1.0);
        if (trouble == Trouble::WriteFailsMidway || trouble == Trouble::WriteFailsAtTheEnd) {
            const qint64 size = FullSize();
            const FileSizeLimit limit(rlim_t(trouble == Trouble::WriteFailsMidway ? size / 2 : size - 16));
            writer->Save(target);
            return;
        }
        writer->Save(target);
    }

    qint64 FullSize()
    {
        const QString file = dir_.filePath(QStringLiteral("full-") + FileName());
        Export(file, Trouble::None);
        return QFileInfo(file).size();
    }

    QTemporaryDir dir_;
};

TEST_P(WorkbookSave, FailuresLeaveNoFileAndKeepTheEarlierOne)
{
    for (const SaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir_.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        QString target = QDir(folder).filePath(FileName());
        if (c.earlierExport)
            WriteEarlierExport(target);
        switch (c.trouble) {
        case Trouble::MissingFolder:
            target = QDir(folder).filePath(QStringLiteral("missing/") + FileName());
            break;
        case Trouble::FolderInTheWay:
            ASSERT_TRUE(QDir(folder).mkdir(FileName()));
            break;
        case Trouble::UnwritableFolder:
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
            const auto sheets = ReadWithXlrd(target);
            ASSERT_TRUE(sheets);
            EXPECT_EQ(sheets->size(), 1u);
        } else {
            try {
                Export(target, c.trouble);
                ADD_FAILURE() << "no error";
            } catch (const VError& error) {
                if (c.trouble != Trouble::RowOutOfRange) {
                    EXPECT_TRUE(error.Message().contains(target)) << error.what();
                }
            }
        }

        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (c.trouble == Trouble::FolderInTheWay) {
            EXPECT_EQ(left, QStringList{FileName()});
            EXPECT_TRUE(QFileInfo(target).isDir());
            EXPECT_TRUE(QDir(target).isEmpty());
        } else if (c.earlierExport || c.trouble == Trouble::None) {
            EXPECT_EQ(left, QStringList{FileName()}) << "no temporary file left over";
            if (c.trouble != Trouble::None) {
                EXPECT_EQ(Content(QDir(folder).filePath(FileName())), kEarlierExport);
            }
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookSave, ::testing::Values(VWorkbookFormat::Xls, VWorkbookFormat::Xlsx),
                         [](const auto& info) { return info.param == VWorkbookFormat::Xls ? "Xls" : "Xlsx"; });

} // namespace
