/*
 * Keeps the report's company name and logo path, and the operator lines, as text files in one data
 * folder. Both classes fix their folder at construction, falling back to the program's data
 * folder, and use only the file-name part of any name given to Save or Load. Saving the company
 * copies the logo file beside its settings and repoints the stored path at the copy. Loading reads
 * the name and path back but leaves the picture in memory untouched.
 */
#include "company_information.h"

#include "folders.h"
#include "store_text.h"

#include "model/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString FolderOrDefault(QString folder)
{
    // When the program's data folder is empty too, the folder stays empty and file names are used
    // relative to the working directory.
    if (folder.isEmpty())
        folder = VSystemFolders::Instance().GetDataFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The text after the first "=" of the first line that starts with key + "=".
QString ValueOf(const QStringList& lines, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

void CopyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("%1: %2").arg(from, source.errorString()));
    const QByteArray bytes = source.readAll();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves any earlier file in place.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        throw VError(QStringLiteral("%1: %2").arg(to, target.errorString()));
}

} // namespace

VCompanyInformation::VCompanyInformation(QString dataFolder) : dataFolder_(FolderOrDefault(std::move(dataFolder))) {}

void VCompanyInformation::SetLogo(const QString& path)
{
    // An empty path, or one that is not a regular file, is ignored without error and keeps the
    // previous logo.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImage image(path);
    if (image.isNull())
        throw VError(QStringLiteral("%1: the file is no picture that can be read").arg(path));
    // Path and picture change only after the picture has been read, so a throw leaves the old logo
    // in place.
    logoPath_ = path;
    logo_ = std::move(image);
}

QString VCompanyInformation::GetLogoPath(bool forLatex) const
{
    QString path = logoPath_;
    if (forLatex)
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString VCompanyInformation::GetLatexLogoPath() const
{
    QString path = GetLogoPath(true);
    // The LaTeX path has backslashes turned into slashes and all single quotes removed.
    path.remove(QLatin1Char('\''));
    return path;
}

bool VCompanyInformation::Save(const QString& fileName)
{
    QDir().mkpath(dataFolder_);
    const QString target = dataFolder_ + QFileInfo(fileName).fileName();
    if (!logoPath_.isEmpty()) {
        const QString copy = dataFolder_ + QFileInfo(logoPath_).fileName();
        // Comparing absolute paths skips copying a logo that already lies in the data folder.
        // Another file of the same name already there is overwritten.
        if (QFileInfo(copy).absoluteFilePath() != QFileInfo(logoPath_).absoluteFilePath())
            CopyFile(logoPath_, copy);
        // A failed copy throws before this line, so the stored path changes only once the copy
        // exists.
        logoPath_ = copy;
    }
    VStoreText::WriteLines(target, {QStringLiteral("Name=") + name_, QStringLiteral("LogoPath=") + logoPath_});
    return true;
}

bool VCompanyInformation::Load(const QString& fileName)
{
    const QString path = dataFolder_ + QFileInfo(fileName).fileName();
    if (!QFileInfo(path).isFile())
        return false;
    const QStringList lines = VStoreText::ReadLines(path);
    logoPath_ = ValueOf(lines, QStringLiteral("LogoPath"));
    name_ = ValueOf(lines, QStringLiteral("Name"));
    return true;
}

VUsersInformation::VUsersInformation(QString dataFolder) : dataFolder_(FolderOrDefault(std::move(dataFolder))) {}

QStringList VUsersInformation::GetUsers(bool namesOnly) const
{
    if (!namesOnly)
        return lines_;
    QStringList names;
    for (const QString& line : lines_) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line without a colon gives an empty name, which keeps this list aligned with
        // GetUsers(false).
        names << (colon < 0 ? QString() : line.left(colon));
    }
    return names;
}

QString VUsersInformation::TitleOf(const QString& fullName) const
{
    for (const QString& line : lines_) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The first line whose name matches wins, and the title is everything after its first
        // colon.
        if (colon >= 0 && line.left(colon) == fullName)
            return line.mid(colon + 1);
    }
    return {};
}

bool VUsersInformation::Save(const QString& fileName)
{
    QDir().mkpath(dataFolder_);
    VStoreText::WriteLines(dataFolder_ + QFileInfo(fileName).fileName(), lines_);
    return true;
}

bool VUsersInformation::Load(const QString& fileName)
{
    const QString path = dataFolder_ + QFileInfo(fileName).fileName();
    if (!QFileInfo(path).isFile())
        return false;
    lines_ = VStoreText::ReadLines(path);
    return true;
}
