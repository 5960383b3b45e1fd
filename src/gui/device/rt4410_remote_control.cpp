/*
 * Builds a tool window from the analyzer's panel picture, with a label over the screen area and a
 * transparent push button over each key, and drives screen mirroring. Clicking a key sends its
 * code through the device interface to the connection's address. StartMirroring starts
 * timerScreen_; each tick sends a screen request unless one is pending and marks it pending. After
 * kCaptureDelayMs the capture is fetched over the connection, and ScreenArrived clears the flag
 * and shows the image. Ticks and key clicks do nothing until both SetInterface and SetConnection
 * have supplied their targets.
 */
#include "rt4410_remote_control.h"

#include "device/device_interface.h"
#include "device/rt4410_keys.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace {

// QSvgRenderer scales the drawing to fill the whole pixmap, so the art lines up with key areas
// given in panel pixels.
QPixmap PanelPicture()
{
    QPixmap picture(VRT4410Keys::kPanelWidth, VRT4410Keys::kPanelHeight);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/art/rt4410_panel.svg"));
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

} // namespace

// Stacking follows creation order: the panel picture at the bottom, then the screen label, then
// the key buttons on top.
TRT4410_RemoteControl::TRT4410_RemoteControl(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("TRT4410_RemoteControl"));
    setWindowTitle(QStringLiteral("RT4410 Remote Control"));
    setFixedSize(VRT4410Keys::kPanelWidth, VRT4410Keys::kPanelHeight);

    imageDevice_ = new QLabel(this);
    imageDevice_->setObjectName(QStringLiteral("imageDevice"));
    imageDevice_->setGeometry(0, 0, VRT4410Keys::kPanelWidth, VRT4410Keys::kPanelHeight);
    imageDevice_->setPixmap(PanelPicture());

    imageScreen_ = new QLabel(this);
    imageScreen_->setObjectName(QStringLiteral("imageScreen"));
    imageScreen_->setGeometry(VRT4410Keys::kScreenArea);
    // Scaled contents let a capture of any size fill the screen area exactly.
    imageScreen_->setScaledContents(true);

    for (const VRT4410Key& key : VRT4410Keys::All()) {
        auto* button = new QPushButton(this);
        // KeyButton lowercases its argument before looking up this name, so it finds only keys
        // whose names are lowercase.
        button->setObjectName(QStringLiteral("bt_") + QLatin1String(key.name));
        button->setGeometry(key.area);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(key.name).toUpper());
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                             "QPushButton:pressed { background: rgba(255, 255, 255, 60); }"));
        // The code is copied into the lambda so each button sends its own key.
        const int code = key.code;
        connect(button, &QPushButton::clicked, this, [this, code] { KeyClick(code); });
    }

    // The first tick comes after kFirstIntervalMs; timerScreenTimer then shortens the interval to
    // kIntervalMs.
    timerScreen_.setInterval(kFirstIntervalMs);
    connect(&timerScreen_, &QTimer::timeout, this, &TRT4410_RemoteControl::timerScreenTimer);
}

void TRT4410_RemoteControl::SetConnection(VRT4410_DeviceConnection* connection)
{
    // Removes every signal link from the old connection to this widget, so its captures and
    // failures no longer reach this window.
    if (connection_)
        disconnect(connection_, nullptr, this, nullptr);
    connection_ = connection;
    if (!connection_)
        return;
    connect(connection_, &VRT4410_DeviceConnection::screenReady, this, &TRT4410_RemoteControl::ScreenArrived);
    // A failed capture keeps the request pending: mirroring rests until the window is shown again.
    connect(connection_, &VRT4410_DeviceConnection::screenFailed, this, [this](const QString& message) {
        imageScreen_->setToolTip(message);
    });
}

QPushButton* TRT4410_RemoteControl::KeyButton(const QString& name) const
{
    return findChild<QPushButton*>(QStringLiteral("bt_") + name.toLower());
}

void TRT4410_RemoteControl::StartMirroring()
{
    mirroring_ = true;
    timerScreen_.start();
}

void TRT4410_RemoteControl::StopMirroring()
{
    mirroring_ = false;
    timerScreen_.stop();
}

void TRT4410_RemoteControl::timerScreenTimer()
{
    // Only one capture is in flight: at 1000 ms a request goes out, the fetch runs at 1400 ms, and
    // the tick at 1600 ms is skipped if no image has arrived yet.
    if (screenPending_ || !interface_ || !connection_)
        return;
    interface_->SendScreenRequest(connection_->GetAddress());
    screenPending_ = true;
    // The analyzer needs a moment to write its capture file.
    QTimer::singleShot(kCaptureDelayMs, this, [this] {
        // The delayed fetch is dropped if the window was closed or mirroring was stopped in the
        // meantime.
        if (screenPending_ && mirroring_)
            FetchScreen();
    });
    timerScreen_.setInterval(kIntervalMs);
}

void TRT4410_RemoteControl::FetchScreen()
{
    if (connection_ && connection_->IsConnected())
        connection_->FetchScreen();
}

void TRT4410_RemoteControl::ScreenArrived(const QImage& image)
{
    // Images arriving with nothing pending, for example after a close, are ignored.
    if (!screenPending_)
        return;
    screenPending_ = false;
    imageScreen_->setToolTip(QString());
    imageScreen_->setPixmap(QPixmap::fromImage(image));
}

void TRT4410_RemoteControl::KeyClick(int code)
{
    if (interface_ && connection_)
        interface_->SendKey(connection_->GetAddress(), code);
}

void TRT4410_RemoteControl::closeEvent(QCloseEvent* event)
{
    // Clearing the flag makes a late capture be ignored and lets the next StartMirroring request
    // at once.
    screenPending_ = false;
    StopMirroring();
    event->accept();
}
