/*
 * Gives a whole file as one read-only byte range. The constructor checks the path and opens the
 * file, then maps it into memory or reads it in full when mapping fails. Data() then points into
 * the map or the copy, and the destructor unmaps. Release lets a one-pass reader drop the mapped
 * pages it has already passed.
 */
#include "file_buffer.h"

#include "model/errors.h"

#include <QFileInfo>
#include <cstdint>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>
#endif

VFileBuffer::VFileBuffer(const QString& fileName) : fileName_(fileName), file_(fileName)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        throw VFormatError(QStringLiteral("%1: is a folder, not a recording file").arg(DisplayName()));
    // Opening a FIFO without a writer would block for good.
    if (info.exists() && !info.isFile())
        throw VFormatError(QStringLiteral("%1: is not a regular file").arg(DisplayName()));
    if (!file_.open(QIODevice::ReadOnly))
        throw VFormatError(QStringLiteral("%1: cannot be opened: %2").arg(DisplayName(), file_.errorString()));
    size_ = file_.size();
    // An empty file is neither mapped nor read; Data() points at an empty literal and Size() is 0.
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

void VFileBuffer::Release(const char* begin, const char* end) const
{
#if defined(Q_OS_UNIX)
    if (!map_ || begin >= end)
        return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounds begin up and end down to page bounds, so only pages wholly inside are dropped: with
    // 4096-byte pages, [5000, 13000) releases just 8192 to 12288.
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) / page * page;
    const std::uintptr_t last = std::uintptr_t(end) / page * page;
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
#endif
}
