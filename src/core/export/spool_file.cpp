#include "spool_file.h"

#include "model/errors.h"

#include <QDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstBuffer = 64 * 1024;
// The file gets whole blocks only: writes that end inside a page cache folio make the kernel
// clear the rest of it first, which costs as much as the write.
// Grows are at most one block, so after a flush a block and a grow always fit in memory.
constexpr std::size_t kFileBlock = VSpoolFile::kMaxGrow;
constexpr qint64 kReadPiece = 4 << 20;

} // namespace

VSpoolFile::VSpoolFile(QString folder, std::size_t memoryLimit)
    : folder_(std::move(folder)), memoryLimit_(std::max(memoryLimit, 2 * kFileBlock))
{
    Reallocate(kFirstBuffer);
}

VSpoolFile::~VSpoolFile() = default;

void VSpoolFile::Fail(const QString& reason) const
{
    throw VError(QStringLiteral("Cannot write a temporary file in %1: %2").arg(QDir::toNativeSeparators(folder_), reason));
}

void VSpoolFile::Reallocate(std::size_t capacity)
{
    // Left uninitialised: every byte is written before it is read.
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity]);
    if (used_ > 0)
        std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
}

void VSpoolFile::MakeRoom(std::size_t n)
{
    if (used_ + n <= memoryLimit_) {
        Reallocate(std::min(memoryLimit_, std::max(capacity_ * 2, used_ + n)));
        return;
    }
    Flush();
    if (capacity_ < memoryLimit_)
        Reallocate(memoryLimit_);
}

void VSpoolFile::Flush()
{
    const std::size_t blocks = used_ / kFileBlock * kFileBlock;
    if (blocks == 0)
        return;
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>(QDir(folder_).filePath(QStringLiteral("workbook-XXXXXX.spool")));
        if (!file_->open())
            Fail(file_->errorString());
    }
    if (file_->write(reinterpret_cast<const char*>(buffer_.get()), qint64(blocks)) != qint64(blocks))
        Fail(file_->errorString());
    std::memmove(buffer_.get(), buffer_.get() + blocks, used_ - blocks);
    fileBytes_ += blocks;
    used_ -= blocks;
}

void VSpoolFile::Append(const void* data, std::size_t n)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        const std::size_t piece = std::min(n, kMaxGrow);
        std::memcpy(Grow(piece), bytes, piece);
        bytes += piece;
        n -= piece;
    }
}

void VSpoolFile::Overwrite(std::uint64_t offset, const void* data, std::size_t n)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (offset < fileBytes_) {
        const std::size_t inFile = std::size_t(std::min<std::uint64_t>(n, fileBytes_ - offset));
        if (!file_->seek(qint64(offset)) || file_->write(reinterpret_cast<const char*>(bytes), qint64(inFile)) != qint64(inFile)
            || !file_->seek(qint64(fileBytes_)))
            Fail(file_->errorString());
        offset += inFile;
        bytes += inFile;
        n -= inFile;
    }
    if (n > 0)
        std::memcpy(buffer_.get() + (offset - fileBytes_), bytes, n);
}

void VSpoolFile::ReadAll(const std::function<void(const std::uint8_t*, std::size_t)>& sink)
{
    if (file_) {
        // Read rather than mapped, so that the pages read do not count as this process's memory.
        std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kReadPiece]);
        if (!file_->flush() || !file_->seek(0))
            Fail(file_->errorString());
        for (std::uint64_t at = 0; at < fileBytes_;) {
            const qint64 got = file_->read(reinterpret_cast<char*>(piece.get()), std::min<qint64>(kReadPiece, qint64(fileBytes_ - at)));
            if (got <= 0)
                Fail(file_->errorString());
            sink(piece.get(), std::size_t(got));
            at += std::uint64_t(got);
        }
        if (!file_->seek(qint64(fileBytes_)))
            Fail(file_->errorString());
    }
    if (used_ > 0)
        sink(buffer_.get(), used_);
}
