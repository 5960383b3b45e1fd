#include "spool_file.h"

#include "export/output_file.h"
#include "export/workbook_checks.h"
#include "model/errors.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFirstBuffer = 64 * 1024;
// The file gets whole blocks only: writes that end inside a page cache folio make the kernel
// clear the rest of it first, which costs as much as the write. Grows are at most one block,
// so after a flush the rest and a grow always fit in two.
constexpr std::size_t kFileBlock = VSpoolFile::kMaxGrow;
constexpr std::uint64_t kReadPiece = 4 << 20;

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
    room_ = file_ ? std::min(capacity_, 2 * kFileBlock) : capacity_;
}

void VSpoolFile::MakeRoom(std::size_t n)
{
    if (!file_ && used_ + n <= memoryLimit_) {
        Reallocate(std::min(memoryLimit_, std::max(capacity_ * 2, used_ + n)));
        return;
    }
    // Once in the file, a block at a time: the bytes are still in the processor's cache when
    // the kernel copies them.
    Flush();
    room_ = std::min(capacity_, 2 * kFileBlock);
    if (used_ + n > room_)
        Reallocate(std::max(capacity_, 2 * kFileBlock));
}

void VSpoolFile::Flush(bool everything)
{
    const std::size_t blocks = everything ? used_ : used_ / kFileBlock * kFileBlock;
    if (blocks == 0)
        return;
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>(QDir(folder_).filePath(QStringLiteral("workbook-XXXXXX.spool")));
        if (!file_->open())
            Fail(file_->errorString());
    }
    WriteAt(fileBytes_, buffer_.get(), blocks);
#ifdef __linux__
    // Starts writing the blocks to disk now, while the next ones are being made, so that the
    // sync before the file is put in place has little left to wait for.
    ::sync_file_range(file_->handle(), off_t(fileBytes_), off_t(blocks), SYNC_FILE_RANGE_WRITE);
#endif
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
        WriteAt(offset, bytes, inFile);
        offset += inFile;
        bytes += inFile;
        n -= inFile;
    }
    if (n > 0)
        std::memcpy(buffer_.get() + (offset - fileBytes_), bytes, n);
}

// The descriptor is used directly: whole blocks need no second buffer, and errno says why a
// write failed.
void VSpoolFile::WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t written = ::pwrite(file_->handle(), data, n, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC)));
        data += written;
        offset += std::uint64_t(written);
        n -= std::size_t(written);
    }
}

void VSpoolFile::ReadAll(const std::function<void(const std::uint8_t*, std::size_t)>& sink)
{
    if (file_) {
        // Read rather than mapped, so that the pages read do not count as this process's memory.
        std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kReadPiece]);
        for (std::uint64_t at = 0; at < fileBytes_;) {
            const ssize_t got = ::pread(file_->handle(), piece.get(), std::size_t(std::min<std::uint64_t>(kReadPiece, fileBytes_ - at)),
                                        off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                Fail(QString::fromLocal8Bit(std::strerror(got < 0 ? errno : EIO)));
            sink(piece.get(), std::size_t(got));
            at += std::uint64_t(got);
        }
    }
    if (used_ > 0)
        sink(buffer_.get(), used_);
}

namespace {

// The process's umask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

} // namespace

void VSpoolFile::Sync()
{
    if (!file_)
        return;
    Flush(true);
    if (::fsync(file_->handle()) != 0)
        Fail(QString::fromLocal8Bit(std::strerror(errno)));
}

bool VSpoolFile::MoveTo(const QString& target)
{
    Sync();
    const auto failed = [&](int error) { ThrowWriteFailed(target, QString::fromLocal8Bit(std::strerror(error))); };
    // As a save file would: the replaced file's permissions, else those of a new file.
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing {};
    const mode_t mode = ::stat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        ? existing.st_mode & 07777
        : 0666 & ~CurrentUmask();
    if (::fchmod(file_->handle(), mode) != 0)
        failed(errno);
    // Until now the file had no name; this gives it one in the temporary folder.
    const QString name = file_->fileName();
    if (name.isEmpty())
        ThrowWriteFailed(target, file_->errorString());
    if (::rename(QFile::encodeName(name).constData(), targetName.constData()) != 0) {
        if (errno == EXDEV)
            return false;
        failed(errno);
    }
    file_->setAutoRemove(false);
    return true;
}

void VSpoolFile::SaveAs(const QString& fileName)
{
    if (InFile() && MoveTo(fileName))
        return;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        ThrowWriteFailed(fileName, VOutputFile::ErrorText(file, errno));
    ReadAll([&](const std::uint8_t* data, std::size_t size) {
        errno = 0;
        if (file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            ThrowWriteFailed(fileName, VOutputFile::ErrorText(file, errno));
    });
    errno = 0;
    if (!file.commit())
        ThrowWriteFailed(fileName, VOutputFile::ErrorText(file, errno));
}
