#pragma once

#include "datagram.h"
#include "device_settings.h"
#include "remote_files.h"

#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <map>

class QThread;
class QUdpSocket;
class VDeviceConnection;
class VFtpWorker;

// The per-window service that finds analyzers of one model. Results arrive as signals on the
// thread that owns the interface; nothing here blocks.
class VDeviceInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Initialize() = 0;
    virtual void Locate() = 0;

Q_SIGNALS:
    // A new analyzer in this search. The interface owns the connection.
    void deviceFound(VDeviceConnection* connection);
    void locateProgress(int position, int maximum);
    void locateFinished();
    void statusChanged(const QString& text);
};

// One found analyzer.
class VDeviceConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void SetInterface(VDeviceInterface* iface) = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual void RefreshFileList() = 0;
    virtual void Download(const QString& remotePath, const QString& localPath) = 0;
    virtual bool CanRemoteControl() const = 0;
    virtual void ShowRemoteControl() = 0;

    void SetName(const QString& name) { name_ = name; }
    QString GetName() const { return name_; }
    void SetAddress(const QString& address) { address_ = address; }
    QString GetAddress() const { return address_; }
    void SetPortText(const QString& port) { portText_ = port; }
    QString GetPortText() const { return portText_; }
    // The UDP port the discovery reply came from (the locator's Port column).
    void SetReplyPort(quint16 port) { replyPort_ = port; }
    quint16 GetReplyPort() const { return replyPort_; }
    // The FTP port: the port text as a number, 21 when it is empty or no port number.
    quint16 FtpPort() const;

Q_SIGNALS:
    void connectedChanged(bool connected);
    void fileListReady(const QList<VRemoteFile>& files);
    void downloadStarted(const QString& remotePath);
    void downloadProgress(qint64 done, qint64 total);
    void downloadFinished(const QString& remotePath, const QString& localPath);
    // Any failed FTP action; `cancelled` when it was stopped on purpose.
    void failed(const QString& message, bool cancelled);
    void remoteControlRequested();

private:
    QString name_;
    QString address_;
    QString portText_;
    quint16 replyPort_ = 0;
};

class VRT4410_DeviceConnection;

class VRT4410_DeviceInterface : public VDeviceInterface {
    Q_OBJECT
public:
    static constexpr int kLocateTicks = 10;

    explicit VRT4410_DeviceInterface(QObject* owner = nullptr);
    ~VRT4410_DeviceInterface() override;

    void Initialize() override;
    // Sends the discovery to the addresses set, else $GRIDSCOPE_DISCOVERY_ADDRESS, the setting, or
    // every interface's broadcast address; collects replies for the locate duration.
    void Locate() override;

    void SetDiscoveryAddresses(const QList<QHostAddress>& addresses) { discoveryAddresses_ = addresses; }
    void SetLocateDuration(int milliseconds);
    void SetSettings(const VDeviceSettings& settings) { settings_ = settings; }
    const VDeviceSettings& Settings() const { return settings_; }
    // Port text given to connections found from now on ("" = 21; the setting's port by default).
    void SetFtpPortText(const QString& port) { ftpPortText_ = port; }
    bool IsLocating() const { return locateTimer_.isActive(); }
    QList<VRT4410_DeviceConnection*> Connections() const;

    void SendDiscovery(const QHostAddress& address);
    void SendScreenRequest(const QString& address);
    void SendKey(const QString& address, int keyCode);

Q_SIGNALS:
    // A command datagram could not be sent (for example no route to the address).
    void sendFailed(const QString& message);
    // An answer to a screen or key command arrived from this address.
    void commandAnswered(const QHostAddress& address);

private:
    void OnDiscoveryDatagrams();
    void OnCommandDatagrams();
    void OnLocateTick();
    void Send(QUdpSocket* socket, const QByteArray& datagram, const QHostAddress& address);

    QUdpSocket* discoverySocket_ = nullptr;
    // Screen and key commands use their own socket, so their answers never pass for discovery replies.
    QUdpSocket* commandSocket_ = nullptr;
    QTimer locateTimer_;
    QTimer replyTimer_;
    int locateTicks_ = 0;
    QList<QHostAddress> discoveryAddresses_;
    VDiscoveryList found_;
    // Known analyzers by address; kept across searches so a window's pointers stay valid.
    std::map<quint32, VRT4410_DeviceConnection*> connections_;
    VDeviceSettings settings_;
    QString ftpPortText_;
};

class VRT4410_DeviceConnection : public VDeviceConnection {
    Q_OBJECT
public:
    explicit VRT4410_DeviceConnection(QObject* parent = nullptr);
    ~VRT4410_DeviceConnection() override;

    void SetInterface(VDeviceInterface* iface) override;
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() const override { return connected_; }
    void RefreshFileList() override;
    void Download(const QString& remotePath, const QString& localPath) override;
    bool CanRemoteControl() const override { return true; }
    void ShowRemoteControl() override;

    // Stops the transfer under way (its failed() says cancelled).
    void Cancel();
    // The screen file into memory; answered by screenReady or screenFailed.
    void FetchScreen();
    VRT4410_DeviceInterface* Interface() const { return interface_; }

Q_SIGNALS:
    void screenReady(const QImage& image);
    void screenFailed(const QString& message);

private:
    template <typename Job>
    void Queue(Job&& job);

    VRT4410_DeviceInterface* interface_ = nullptr;
    QThread* thread_ = nullptr;
    VFtpWorker* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    bool connected_ = false;
};
