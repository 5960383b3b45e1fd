#pragma once

#include "remote_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

// Where and how to reach an analyzer's FTP server. The password is only handed to libcurl; no
// message or log built here contains it.
struct VFtpEndpoint {
    QString host; // dotted IPv4 text or a host name
    quint16 port = 21;
    QString user;
    QString password;
    int connectTimeoutMs = 5000;
    // A transfer that moves no byte for this long fails, and so does a server that does not answer a command.
    int stallTimeoutS = 15;
};

// A blocking FTP client on libcurl for one analyzer: logs in, lists "/mmc/", downloads. Meant for a
// worker thread or the CLI, never the GUI thread. Passive data connections first; when the passive
// connection cannot be made it switches to active mode for the rest of its life. Failures throw
// VDeviceError, a cancel throws VCancelled.
class VFtpClient {
public:
    // Bytes done and expected (0 when not known); returns false to cancel.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    explicit VFtpClient(VFtpEndpoint endpoint);
    ~VFtpClient();
    VFtpClient(const VFtpClient&) = delete;
    VFtpClient& operator=(const VFtpClient&) = delete;

    // Logs in; afterwards IsConnected() is true.
    void Connect();
    void Disconnect();
    bool IsConnected() const { return connected_; }

    // The regular files of a folder, with name, size and time (MDTM where the server answers it,
    // else the listing's time text).
    QList<VRemoteFile> List(const QString& folder);
    // Into a temporary file beside localPath that replaces localPath only when complete.
    void Download(const QString& remotePath, const QString& localPath, const Progress& progress = {});
    // A small file into memory (at most maxBytes).
    QByteArray Fetch(const QString& remotePath, qint64 maxBytes = 32 * 1024 * 1024);

    // Set from any thread to stop the transfer under way.
    void SetCancelFlag(std::atomic<bool>* cancel) { cancel_ = cancel; }
    bool UsesActiveMode() const { return active_; }

    struct Request; // one libcurl operation, shared with its callbacks

private:
    void Perform(Request& request);
    // The wildcard listing alone (entries: QList of the parsed lines).
    void ListEntries(const QString& folder, void* entries);
    void PerformOnce(Request& request, bool active, int& code, long& response);
    QByteArray Url(const QString& path) const;
    [[noreturn]] void Fail(int code, long response, const QString& path, const QString& localError) const;

    VFtpEndpoint endpoint_;
    void* handle_ = nullptr; // CURL*
    bool connected_ = false;
    bool active_ = false;
    std::atomic<bool>* cancel_ = nullptr;
};
