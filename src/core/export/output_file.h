#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file the export creates or replaces. The bytes go to a temporary file beside the target,
// which is renamed over it only by Commit; a failure at any point throws VError naming the
// file, and the destructor of an uncommitted file removes the temporary one, so the old file
// (if any) stays as it was.
class VOutputFile {
public:
    explicit VOutputFile(const QString& fileName);
    void Write(const QByteArray& bytes);
    void Commit();
    const QString& FileName() const { return fileName_; }

    [[noreturn]] static void Fail(const QString& fileName, const QString& reason);
    // Why a write or commit of `file` failed. Closing a file after a failed flush leaves Qt with
    // "Unknown error"; the system's reason (errno of the failed call, "No space left on device")
    // is taken then. Call it right after the failure.
    static QString ErrorText(const QFileDevice& file, int savedErrno);

private:
    QString fileName_;
    QSaveFile file_;
};
