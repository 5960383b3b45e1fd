/*
 * Resolves the folders the program uses: the per-user data folder (from an environment variable or
 * the platform's generic data location), the temporary and report folders, the program and shipped
 * data folders, and the pdflatex executable. VSystemFolders is one process-wide instance. The
 * first GetDataFolder call also tidies the user's folder once against the shipped one and records
 * the files that differ, which TakeOverrideNotice hands out a single time. VUniqueFileName numbers
 * files with a counter that only grows for the life of the instance.
 */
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
    // An unset variable yields an empty string, and "." becomes "./"; callers treat both as unset.
    return WithSlash(QDir::cleanPath(QString::fromLocal8Bit(qgetenv(name))));
}

bool SameBytes(const QString& a, const QString& b)
{
    // Differing sizes settle the question without reading the files, and a file that cannot be
    // opened counts as different, so its copy is kept.
    if (QFileInfo(a).size() != QFileInfo(b).size())
        return false;
    QFile first(a), second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.readAll() == second.readAll();
}

// Earlier versions copied the shipped files into the user's folder, where they went stale with
// every new version. Unchanged copies go; changed ones are the user's and stay as overrides.
QStringList RemoveStaleCopies(const QString& shipped, const QString& user)
{
    QStringList overrides;
    QStringList emptied;
    QDirIterator it(shipped, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(shipped);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        const QString copy = user + relative;
        if (!QFileInfo(copy).isFile())
            continue;
        if (SameBytes(file, copy)) {
            QFile::remove(copy);
            // The folder of each removed copy is remembered for the cleanup below.
            emptied << QFileInfo(copy).absolutePath();
        } else {
            overrides << relative;
        }
    }
    // Folders the seeding made and that are empty now (rmdir leaves non-empty ones alone).
    const QString top = QDir::cleanPath(user);
    for (const QString& folder : emptied)
        for (QString dir = folder; dir.startsWith(top + QLatin1Char('/')); dir = QFileInfo(dir).absolutePath())
            if (!QDir().rmdir(dir))
                break;
    // Sorted so that the notice lists the files in a stable order.
    overrides.sort();
    return overrides;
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
    // An unset variable, or one naming the current directory, falls back to the platform location.
    // When there is none, the result is empty and no tidying happens.
    if (folder.isEmpty() || folder == QLatin1String("./")) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return {};
        folder = WithSlash(base) + kVendorFolder;
    }
    TidyOnce(folder);
    return folder;
}

void VSystemFolders::TidyOnce(const QString& folder)
{
    // The flag is set before the work, so later calls never tidy again, even when they resolve a
    // different folder.
    if (tidied_)
        return;
    tidied_ = true;
    const QString shipped = GetShippedDataFolder();
    // Tidying is skipped when there are no shipped files, when the user folder does not exist yet,
    // or when both are the same directory, where every file would compare equal to itself and be
    // deleted.
    if (!shipped.isEmpty() && QFileInfo(folder).isDir() && QDir(shipped) != QDir(folder))
        overrides_ = RemoveStaleCopies(shipped, folder);
}

QString VSystemFolders::GetDataFile(const QString& relativePath)
{
    const QString user = GetDataFolder() + relativePath;
    // A user copy wins over the shipped file. Without shipped data, the path points into the user
    // folder whether or not the file exists there.
    if (!GetDataFolder().isEmpty() && QFileInfo(user).isFile())
        return user;
    const QString shipped = GetShippedDataFolder();
    return (shipped.isEmpty() ? GetDataFolder() : shipped) + relativePath;
}

QStringList VSystemFolders::TakeOverrideNotice()
{
    // Runs the one-time tidy so that overrides_ is filled before it is handed out.
    GetDataFolder();
    if (noticeTaken_)
        return {};
    noticeTaken_ = true;
    return overrides_;
}

QString VSystemFolders::GetTempFolder() const
{
    QString folder = FromEnvironment("GRIDSCOPE_TEMP_DIR");
    if (folder.isEmpty() || folder == QLatin1String("./"))
        folder = WithSlash(QDir::tempPath()) + kVendorFolder;
    // The temporary folder is created on every call, so callers can write into it at once.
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
    // Without an application object, the executable's folder comes from /proc/self/exe; where that
    // does not resolve, the result is empty.
    return WithSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}

QString VSystemFolders::GetPdfLatexPath() const
{
    const QString bundled = GetProgramFolder() + QStringLiteral("texlive/bin/pdflatex");
    if (QFileInfo(bundled).isExecutable())
        return bundled;
    // When pdflatex is neither bundled nor found on PATH, the bare name is returned for the
    // process launcher to look up.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    return onPath.isEmpty() ? QStringLiteral("pdflatex") : onPath;
}

QString VSystemFolders::GetShippedDataFolder() const
{
    const QString program = GetProgramFolder();
    // The installed share folder beside the program comes first, then the data folder of the
    // source tree compiled into the build.
    const QString candidates[] = {program + QStringLiteral("../share/gridscope/"),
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
    return MakeName(extension, VSystemFolders::Instance().GetReportFolder());
}

QString VUniqueFileName::MakeName(const QString& extension, const QString& folder)
{
    QDir().mkpath(folder);
    // The counter is increased before use, so the first name is "file_1" and names from this
    // instance never repeat.
    ++counter_;
    return folder + QStringLiteral("file_") + QString::number(counter_) + extension;
}
