/*
 * Wraps one VFtpClient for a worker object. Each Do* call clears the shared cancel flag, runs one
 * client call and answers with a result signal or with failed(). The client exists only from a
 * successful DoConnect until DoDisconnect or a failed connect.
 */
#include "ftp_worker.h"

#include "device_error.h"

VFtpWorker::VFtpWorker(std::atomic<bool>* cancel) : cancel_(cancel) {}

VFtpWorker::~VFtpWorker() = default;

// VCancelled is caught before VError, so a cancel is reported with cancelled set to true; any
// other std::exception becomes a plain failure.
template <typename Job>
bool VFtpWorker::Guard(Job&& job)
{
    try {
        job();
        return true;
    } catch (const VCancelled& cancelled) {
        Q_EMIT failed(cancelled.Message(), true);
    } catch (const VError& error) {
        Q_EMIT failed(error.Message(), false);
    } catch (const std::exception& error) {
        Q_EMIT failed(QString::fromUtf8(error.what()), false);
    }
    return false;
}

void VFtpWorker::DoConnect(const VFtpEndpoint& endpoint)
{
    // Cleared first so that a cancel left over from an earlier job does not stop this one.
    cancel_->store(false);
    // A new client replaces any old one, and the old one's handle is freed with it.
    client_ = std::make_unique<VFtpClient>(endpoint);
    client_->SetCancelFlag(cancel_);
    if (!Guard([this] { client_->Connect(); }))
        client_.reset();
    Q_EMIT connectedChanged(client_ != nullptr);
}

void VFtpWorker::DoDisconnect()
{
    client_.reset();
    Q_EMIT connectedChanged(false);
}

void VFtpWorker::DoList(const QString& folder)
{
    // Without a client there is nothing to list, and no signal is sent.
    if (!client_)
        return;
    cancel_->store(false);
    QList<VRemoteFile> files;
    if (Guard([&] { files = client_->List(folder); }))
        Q_EMIT fileListReady(files);
}

void VFtpWorker::DoDownload(const QString& remotePath, const QString& localPath)
{
    if (!client_) {
        Q_EMIT failed(QStringLiteral("Not connected to the analyzer"), false);
        return;
    }
    cancel_->store(false);
    Q_EMIT downloadStarted(remotePath);
    qint64 reported = -1;
    // Example: for a 52,428,800-byte file the step is 262,144, so about 200 signals; for 1,048,576
    // bytes or an unknown size (total 0) it is 65,536. The first call and the final call with done
    // equal to total always report.
    const auto progress = [this, &reported](qint64 done, qint64 total) {
        // A signal per 1/200 of the file (at least 64 kB) keeps the GUI's queue short.
        const qint64 step = std::max<qint64>(total / 200, 65536);
        if (reported < 0 || done - reported >= step || (total > 0 && done == total)) {
            reported = done;
            Q_EMIT downloadProgress(done, total);
        }
        // Never cancels; stopping goes through the cancel flag.
        return true;
    };
    if (Guard([&] { client_->Download(remotePath, localPath, progress); }))
        Q_EMIT downloadFinished(remotePath, localPath);
}

void VFtpWorker::DoFetchScreen()
{
    if (!client_) {
        Q_EMIT screenFailed(QStringLiteral("Not connected to the analyzer"));
        return;
    }
    cancel_->store(false);
    try {
        const QByteArray bytes = client_->Fetch(VRemoteFiles::kScreenFile);
        QImage image;
        // loadFromData picks the image format from the bytes; unreadable data ends in
        // screenFailed.
        if (!image.loadFromData(bytes))
            throw VDeviceError(VDeviceError::Kind::Transfer, QStringLiteral("The analyzer's screen picture cannot be read"));
        Q_EMIT screenReady(image);
    } catch (const VError& error) {
        Q_EMIT screenFailed(error.Message());
    }
}
