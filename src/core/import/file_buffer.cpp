#include "file_buffer.h"

#include "model/errors.h"

#include <QFileInfo>

VFileBuffer::VFileBuffer(const QString& fileName) : fileName_(fileName), file_(fileName)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        throw VFormatError(QStringLiteral("%1: is a folder, not a recording file").arg(DisplayName()));
    if (!file_.open(QIODevice::ReadOnly))
        throw VFormatError(QStringLiteral("%1: cannot be opened: %2").arg(DisplayName(), file_.errorString()));
    size_ = file_.size();
    if (size_ == 0) {
        data_ = "";
        return;
    }
    map_ = file_.map(0, size_);
    if (map_) {
        data_ = reinterpret_cast<const char*>(map_);
        return;
    }
    copy_ = file_.readAll();
    if (copy_.size() != size_)
        throw VFormatError(QStringLiteral("%1: cannot be read: %2").arg(DisplayName(), file_.errorString()));
    data_ = copy_.constData();
}

VFileBuffer::~VFileBuffer()
{
    if (map_)
        file_.unmap(map_);
}

QString VFileBuffer::DisplayName() const
{
    return QFileInfo(fileName_).fileName();
}
