#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kVendorFolder = QStringLiteral("Voltara/GridScope30/");

QString WithSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString FromEnvironment(const char* name)
{
    return WithSlash(QDir::cleanPath(QString::fromLocal8Bit(qgetenv(name))));
}

// Copies the files of `from` that `to` lacks; a user's own files are left as they are.
void CopyMissing(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + source.relativeFilePath(file);
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

} // namespace

VSystemFolders& VSystemFolders::Instance()
{
    static VSystemFolders folders;
    return folders;
}

QString VSystemFolders::GetDataFolder()
{
    QString folder = FromEnvironment("GRIDSCOPE_DATA_DIR");
    if (folder.isEmpty() || folder == QLatin1String("./")) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return {};
        folder = WithSlash(base) + kVendorFolder;
    }
    if (!seeded_) {
        seeded_ = true;
        const QString shipped = GetShippedDataFolder();
        if (!shipped.isEmpty() && QDir(shipped) != QDir(folder))
            CopyMissing(shipped, folder);
    }
    return folder;
}

QString VSystemFolders::GetTempFolder() const
{
    QString folder = FromEnvironment("GRIDSCOPE_TEMP_DIR");
    if (folder.isEmpty() || folder == QLatin1String("./"))
        folder = WithSlash(QDir::tempPath()) + kVendorFolder;
    QDir().mkpath(folder);
    return folder;
}

QString VSystemFolders::GetReportFolder() const
{
    return GetTempFolder() + QStringLiteral("report/");
}

QString VSystemFolders::GetProgramFolder() const
{
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    return WithSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}

QString VSystemFolders::GetPdfLatexPath() const
{
    const QString bundled = GetProgramFolder() + QStringLiteral("texlive/bin/pdflatex");
    if (QFileInfo(bundled).isExecutable())
        return bundled;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    return onPath.isEmpty() ? QStringLiteral("pdflatex") : onPath;
}

QString VSystemFolders::GetShippedDataFolder() const
{
    const QString program = GetProgramFolder();
    const QString candidates[] = {program + QStringLiteral("data/"), program + QStringLiteral("../share/gridscope/data/"),
                                  WithSlash(QStringLiteral(GRIDSCOPE_SOURCE_DATA_DIR))};
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isDir())
            return WithSlash(QDir::cleanPath(candidate));
    return {};
}

VUniqueFileName& VUniqueFileName::Instance()
{
    static VUniqueFileName names;
    return names;
}

QString VUniqueFileName::MakeName(const QString& extension)
{
    const QString folder = VSystemFolders::Instance().GetReportFolder();
    QDir().mkpath(folder);
    ++counter_;
    return folder + QStringLiteral("file_") + QString::number(counter_) + extension;
}
