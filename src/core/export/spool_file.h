#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QTemporaryFile;

// Bytes written from front to back, with a few patched afterwards: kept in memory while they
// are few, and in a temporary file beyond that, so that a sheet of several hundred megabytes
// never has to live in memory. The file can then become the result itself (MoveTo).
class VSpoolFile {
public:
    // folder: where the temporary file goes once memory is not enough; memoryLimit: at least 2 MiB.
    explicit VSpoolFile(QString folder, std::size_t memoryLimit = std::size_t(8) << 20);
    ~VSpoolFile();
    VSpoolFile(const VSpoolFile&) = delete;
    VSpoolFile& operator=(const VSpoolFile&) = delete;

    std::uint64_t Size() const { return fileBytes_ + used_; }

    static constexpr std::size_t kMaxGrow = std::size_t(1) << 20;

    // Room for n (at most kMaxGrow) bytes at the end, to be filled by the caller at once.
    std::uint8_t* Grow(std::size_t n)
    {
        if (used_ + n > room_)
            MakeRoom(n);
        std::uint8_t* at = buffer_.get() + used_;
        used_ += n;
        return at;
    }
    void Append(const void* data, std::size_t n);
    // Replaces bytes written before, e.g. a record whose content was known only later.
    void Overwrite(std::uint64_t offset, const void* data, std::size_t n);
    // Hands all bytes to sink in order, in pieces.
    void ReadAll(const std::function<void(const std::uint8_t*, std::size_t)>& sink);

    // Whether the bytes went to a temporary file (or all are still in memory).
    bool InFile() const { return file_ != nullptr; }
    // Writes everything to the temporary file, if there is one, and syncs it.
    void Sync();
    // Syncs the temporary file and renames it to target, which it replaces, with the
    // permissions a new file (or the replaced one) would have. Gives false when target is on
    // another file system; throws VError for other failures.
    bool MoveTo(const QString& target);
    // Puts the finished content at `fileName`: renamed into place when it is a file on the same
    // file system, else copied through a QSaveFile, so a failure never leaves a half-written
    // target. Throws VError naming the file and the system's reason.
    void SaveAs(const QString& fileName);

private:
    void MakeRoom(std::size_t n);
    void Reallocate(std::size_t capacity);
    // Whole blocks only, unless everything.
    void Flush(bool everything = false);
    void WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t n);
    [[noreturn]] void Fail(const QString& reason) const;

    QString folder_;
    std::size_t memoryLimit_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t room_ = 0; // what Grow may fill before MakeRoom runs
    std::size_t used_ = 0;
    std::uint64_t fileBytes_ = 0;
    std::unique_ptr<QTemporaryFile> file_;
};
