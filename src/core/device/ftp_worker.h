#pragma once

#include "ftp_client.h"

#include <QImage>
#include <QObject>
#include <atomic>
#include <memory>

// Runs a connection's FTP work on its own thread, one job at a time in the order asked; results
// come back as signals (queued to the connection's thread).
class VFtpWorker : public QObject {
    Q_OBJECT
public:
    explicit VFtpWorker(std::atomic<bool>* cancel);
    ~VFtpWorker() override;

    void DoConnect(const VFtpEndpoint& endpoint);
    void DoDisconnect();
    void DoList(const QString& folder);
    void DoDownload(const QString& remotePath, const QString& localPath);
    void DoFetchScreen();

Q_SIGNALS:
    void connectedChanged(bool connected);
    void fileListReady(const QList<VRemoteFile>& files);
    void downloadStarted(const QString& remotePath);
    void downloadProgress(qint64 done, qint64 total);
    void downloadFinished(const QString& remotePath, const QString& localPath);
    void failed(const QString& message, bool cancelled);
    void screenReady(const QImage& image);
    void screenFailed(const QString& message);

private:
    // Runs a job, turning its failure into failed(); returns false when it failed.
    template <typename Job>
    bool Guard(Job&& job);

    std::atomic<bool>* cancel_;
    std::unique_ptr<VFtpClient> client_;
};
