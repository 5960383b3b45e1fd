#include "output_file.h"

#include "model/errors.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

VOutputFile::VOutputFile(const QString& fileName) : fileName_(fileName), file_(fileName)
{
    // QSaveFile would happily prepare a file named like an existing folder and fail only on the
    // rename; say so at once.
    if (QFileInfo(fileName).isDir())
        Fail(fileName, QStringLiteral("a folder of that name exists"));
    if (!file_.open(QIODevice::WriteOnly))
        Fail(fileName, file_.errorString());
}

void VOutputFile::Write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    errno = 0;
    if (file_.write(bytes) != bytes.size())
        Fail(fileName_, ErrorText(file_, errno));
}

void VOutputFile::Commit()
{
    errno = 0;
    if (!file_.commit())
        Fail(fileName_, ErrorText(file_, errno));
}

QString VOutputFile::ErrorText(const QFileDevice& file, int savedErrno)
{
    const QString text = file.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    // Qt files a failed write for want of space as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return text;
}

void VOutputFile::Fail(const QString& fileName, const QString& reason)
{
    throw VError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}
