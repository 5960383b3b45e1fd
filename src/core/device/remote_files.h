#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One entry of the analyzer's "/mmc/" directory.
struct VRemoteFile {
    QString name;
    qint64 size = 0;
    // The server's time as its listing or MDTM gives it; invalid when neither does.
    // MDTM times are UTC; listing times carry no zone (Qt::LocalTime is not implied).
    QDateTime modified;
};

namespace VRemoteFiles {

inline const QString kRecordingFolder = QStringLiteral("/mmc/");
inline const QString kScreenFile = QStringLiteral("/tmp/tftp_screen.bmp");

// "12 MB", "640 kB" or "812": whole MB above 1048575 bytes, whole kB above 1023, else bytes.
QString SizeText(qint64 bytes);

// A remote name that may become the last part of a local path: not empty, no "/" or "\",
// not "." or "..", no control characters.
bool IsSafeName(const QString& name);
// folder + name; throws VDeviceError (UnsafeName) for a name IsSafeName refuses.
QString LocalPath(const QString& folder, const QString& name);

// The extension of a remote name, from its last point on ("" without one).
QString Extension(const QString& name);
// Recordings the program opens: the upper-cased name contains ".CSV" or ".PQA".
bool IsOpenableFile(const QString& name);
// The save dialog's filter for an extension (1 CSV, 2 BMP, 3 PQA, letter case ignored);
// nullopt leaves the dialog's filter as it is.
std::optional<int> SaveFilterIndex(const QString& extension);
// Where a download lands when the user chose `chosenPath` in the save dialog: the chosen folder
// and base name with the remote file's extension. Throws VDeviceError when the result would
// leave the chosen folder.
QString SavePath(const QString& chosenPath, const QString& remoteName);

// "ftp"-style time texts of a listing: "Dec 13 05:40", "Dec 13  2025" (Unix) or
// "12-13-25  05:40AM" (Windows). Without a year the most recent such date not after `now` + 1 day.
QDateTime ParseListingTime(const QString& text, const QDateTime& now);
// MDTM's "YYYYMMDDHHMMSS[.sss]" in UTC.
QDateTime ParseMdtm(const QString& text);

} // namespace VRemoteFiles
