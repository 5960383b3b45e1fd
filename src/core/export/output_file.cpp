#include "output_file.h"

#include "model/errors.h"

#include <QFileInfo>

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
    if (file_.write(bytes) != bytes.size())
        Fail(fileName_, file_.errorString());
}

void VOutputFile::Commit()
{
    if (!file_.commit())
        Fail(fileName_, file_.errorString());
}

void VOutputFile::Fail(const QString& fileName, const QString& reason)
{
    throw VError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}
