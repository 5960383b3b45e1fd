/*
 * Drives analyzer discovery and per-analyzer FTP access. The interface lazily opens two UDP
 * sockets, sends a discovery datagram, and accepts replies only while a ticking locate timer runs.
 * Each new IPv4 sender becomes a connection, kept in a map by address across searches and
 * announced through deviceFound. Each connection owns a worker on its own thread and queues FTP
 * jobs to it; results come back as signals on the owning thread, and a shared atomic flag stops
 * the job under way.
 */
#include "device_interface.h"

#include "discovery_addresses.h"
#include "ftp_worker.h"

#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace {

constexpr int kDefaultLocateMs = 2000;
constexpr int kReplyTimeoutMs = 500;
constexpr quint16 kDefaultFtpPort = 21;
constexpr std::size_t kMaxConnections = 4 * VDiscoveryList::kMaxDevices;

} // namespace

quint16 VDeviceConnection::FtpPort() const
{
    bool ok = false;
    const uint port = portText_.trimmed().toUInt(&ok);
    // Port 0, values above 65535 and text that is not a number all give 21, while " 2121 " gives
    // 2121.
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultFtpPort;
}

VRT4410_DeviceInterface::VRT4410_DeviceInterface(QObject* owner) : VDeviceInterface(owner)
{
    // A search lasts ten ticks, so the default 2000 ms becomes ticks of 200 ms.
    locateTimer_.setInterval(kDefaultLocateMs / kLocateTicks);
    replyTimer_.setInterval(kReplyTimeoutMs);
    replyTimer_.setSingleShot(true);
    connect(&locateTimer_, &QTimer::timeout, this, &VRT4410_DeviceInterface::OnLocateTick);
}

VRT4410_DeviceInterface::~VRT4410_DeviceInterface() = default;

void VRT4410_DeviceInterface::Initialize()
{
    // Sets up only once; every public sender calls it, so the sockets exist before the first send.
    if (discoverySocket_)
        return;
    settings_ = VDeviceSettings::Load();
    // A non-empty port text set earlier through SetFtpPortText wins over the setting.
    if (ftpPortText_.isEmpty())
        ftpPortText_ = settings_.ftpPort;
    discoverySocket_ = new QUdpSocket(this);
    commandSocket_ = new QUdpSocket(this);
    // Port 0 lets the system pick a free local port, and replies come back to it.
    discoverySocket_->bind(QHostAddress::AnyIPv4, 0);
    commandSocket_->bind(QHostAddress::AnyIPv4, 0);
    connect(discoverySocket_, &QUdpSocket::readyRead, this, &VRT4410_DeviceInterface::OnDiscoveryDatagrams);
    connect(commandSocket_, &QUdpSocket::readyRead, this, &VRT4410_DeviceInterface::OnCommandDatagrams);
}

void VRT4410_DeviceInterface::SetLocateDuration(int milliseconds)
{
    // The whole duration is split over the ticks, with at least 1 ms per tick: 3000 gives 300 ms
    // and 5 gives 1 ms.
    locateTimer_.setInterval(std::max(1, milliseconds / kLocateTicks));
}

QList<VRT4410_DeviceConnection*> VRT4410_DeviceInterface::Connections() const
{
    QList<VRT4410_DeviceConnection*> result;
    // Lists only analyzers of the latest search, in their order of reply. Connections from earlier
    // searches stay in the map but are left out.
    for (const VDiscoveredDevice& device : found_.Devices()) {
        const auto it = connections_.find(device.address.toIPv4Address());
        if (it != connections_.end())
            result.append(it->second);
    }
    return result;
}

void VRT4410_DeviceInterface::Locate()
{
    Initialize();
    found_.Clear();
    QList<QHostAddress> addresses = discoveryAddresses_;
    // Resolve can throw VConversionError for a bad address. That happens before the timer starts,
    // so no search runs and no progress is emitted.
    if (addresses.isEmpty())
        addresses = VDiscoveryAddresses::Resolve(QString(), settings_.discoveryAddress);
    locateTicks_ = 0;
    Q_EMIT locateProgress(0, kLocateTicks);
    Q_EMIT statusChanged(QStringLiteral("Locating devices..."));
    locateTimer_.start();
    for (const QHostAddress& address : addresses)
        SendDiscovery(address);
}

void VRT4410_DeviceInterface::SendDiscovery(const QHostAddress& address)
{
    Initialize();
    Send(discoverySocket_, VDatagram::Discovery(), address);
}

void VRT4410_DeviceInterface::SendScreenRequest(const QString& address)
{
    Initialize();
    Send(commandSocket_, VDatagram::ScreenRequest(), QHostAddress(address));
}

void VRT4410_DeviceInterface::SendKey(const QString& address, int keyCode)
{
    Initialize();
    Send(commandSocket_, VDatagram::KeyPress(keyCode), QHostAddress(address));
}

void VRT4410_DeviceInterface::Send(QUdpSocket* socket, const QByteArray& datagram, const QHostAddress& address)
{
    replyTimer_.start();
    // writeDatagram returns -1 on failure, so any failed or short write is reported with the
    // socket's error text.
    if (socket->writeDatagram(datagram, address, VDatagram::kCommandPort) != datagram.size())
        Q_EMIT sendFailed(QStringLiteral("%1: %2").arg(address.toString(), socket->errorString()));
}

void VRT4410_DeviceInterface::OnDiscoveryDatagrams()
{
    while (discoverySocket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = discoverySocket_->receiveDatagram(2048);
        // Datagrams are still read outside a search so stale ones do not pile up, but they are
        // dropped.
        if (!locateTimer_.isActive())
            continue;
        replyTimer_.stop();
        const std::optional<QString> name = VDatagram::ParseDiscoveryReply(datagram.data());
        QHostAddress sender = datagram.senderAddress();
        bool isIPv4 = false;
        const quint32 ipv4 = sender.toIPv4Address(&isIPv4);
        if (!name || !isIPv4)
            continue;
        // Rebuilt from the plain IPv4 value, so an IPv4-mapped IPv6 sender is stored and shown as
        // ordinary IPv4.
        sender = QHostAddress(ipv4);
        // Connections outlive a search (windows hold them); a flood of senders cannot grow them without end.
        if (connections_.find(ipv4) == connections_.end() && connections_.size() >= kMaxConnections)
            continue;
        // found_ rejects a sender already heard in this search, so deviceFound fires once per
        // address per search.
        if (!found_.Add({*name, sender, quint16(datagram.senderPort())}))
            continue;
        VRT4410_DeviceConnection*& connection = connections_[ipv4];
        // A connection is created, parented to the interface, only for an address never seen
        // before. A known one is reused, and only its name and ports are refreshed.
        if (!connection) {
            connection = new VRT4410_DeviceConnection(this);
            connection->SetAddress(sender.toString());
            connection->SetInterface(this);
        }
        connection->SetName(*name);
        connection->SetPortText(ftpPortText_);
        connection->SetReplyPort(quint16(datagram.senderPort()));
        Q_EMIT deviceFound(connection);
    }
}

void VRT4410_DeviceInterface::OnCommandDatagrams()
{
    // The analyzer's answers to screen and key commands carry nothing we use.
    while (commandSocket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = commandSocket_->receiveDatagram(2048);
        replyTimer_.stop();
        Q_EMIT commandAnswered(datagram.senderAddress());
    }
}

void VRT4410_DeviceInterface::OnLocateTick()
{
    ++locateTicks_;
    // Ticks 1 to 9 report progress; the tenth stops the timer and reports completion.
    if (locateTicks_ >= kLocateTicks) {
        locateTimer_.stop();
        Q_EMIT locateProgress(kLocateTicks, kLocateTicks);
        Q_EMIT statusChanged(QStringLiteral("Locating done"));
        Q_EMIT locateFinished();
        return;
    }
    Q_EMIT locateProgress(locateTicks_, kLocateTicks);
    Q_EMIT statusChanged(QStringLiteral("Locating devices..."));
}

VRT4410_DeviceConnection::VRT4410_DeviceConnection(QObject* parent) : VDeviceConnection(parent)
{
    // The thread and the worker have no Qt parent, so the destructor deletes them.
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("ftp"));
    worker_ = new VFtpWorker(&cancel_);
    worker_->moveToThread(thread_);
    // Worker signals cross threads, so they arrive queued on this object's thread, where
    // connected_ is written.
    connect(worker_, &VFtpWorker::connectedChanged, this, [this](bool connected) {
        connected_ = connected;
        Q_EMIT connectedChanged(connected);
    });
    connect(worker_, &VFtpWorker::fileListReady, this, &VDeviceConnection::fileListReady);
    connect(worker_, &VFtpWorker::downloadStarted, this, &VDeviceConnection::downloadStarted);
    connect(worker_, &VFtpWorker::downloadProgress, this, &VDeviceConnection::downloadProgress);
    connect(worker_, &VFtpWorker::downloadFinished, this, &VDeviceConnection::downloadFinished);
    connect(worker_, &VFtpWorker::failed, this, &VDeviceConnection::failed);
    connect(worker_, &VFtpWorker::screenReady, this, &VRT4410_DeviceConnection::screenReady);
    connect(worker_, &VFtpWorker::screenFailed, this, &VRT4410_DeviceConnection::screenFailed);
    thread_->start();
}

VRT4410_DeviceConnection::~VRT4410_DeviceConnection()
{
    // A transfer under way stops at libcurl's next progress call; jobs still queued are dropped.
    cancel_.store(true);
    // Quits and then waits, so the worker's thread has stopped before the worker it runs is
    // deleted.
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

template <typename Job>
void VRT4410_DeviceConnection::Queue(Job&& job)
{
    // Runs the job on the worker's thread, after any jobs already queued there.
    QMetaObject::invokeMethod(worker_, std::forward<Job>(job), Qt::QueuedConnection);
}

void VRT4410_DeviceConnection::SetInterface(VDeviceInterface* iface)
{
    // Null for any other interface type; Connect then loads the settings from the file.
    interface_ = qobject_cast<VRT4410_DeviceInterface*>(iface);
}

void VRT4410_DeviceConnection::Connect()
{
    VFtpEndpoint endpoint;
    endpoint.host = GetAddress();
    endpoint.port = FtpPort();
    const VDeviceSettings settings = interface_ ? interface_->Settings() : VDeviceSettings::Load();
    endpoint.user = settings.ftpUser;
    endpoint.password = settings.ftpPassword;
    VFtpWorker* worker = worker_;
    // The endpoint is captured by value, so later changes to the settings do not touch a queued
    // connect.
    Queue([worker, endpoint] { worker->DoConnect(endpoint); });
}

void VRT4410_DeviceConnection::Disconnect()
{
    // The flag is set at once, ahead of the disconnect job, so a transfer under way stops instead
    // of holding up the disconnect.
    cancel_.store(true);
    VFtpWorker* worker = worker_;
    Queue([worker] { worker->DoDisconnect(); });
}

void VRT4410_DeviceConnection::RefreshFileList()
{
    VFtpWorker* worker = worker_;
    Queue([worker] { worker->DoList(VRemoteFiles::kRecordingFolder); });
}

void VRT4410_DeviceConnection::Download(const QString& remotePath, const QString& localPath)
{
    VFtpWorker* worker = worker_;
    Queue([worker, remotePath, localPath] { worker->DoDownload(remotePath, localPath); });
}

void VRT4410_DeviceConnection::FetchScreen()
{
    VFtpWorker* worker = worker_;
    Queue([worker] { worker->DoFetchScreen(); });
}

void VRT4410_DeviceConnection::Cancel()
{
    cancel_.store(true);
}

void VRT4410_DeviceConnection::ShowRemoteControl()
{
    Q_EMIT remoteControlRequested();
}
