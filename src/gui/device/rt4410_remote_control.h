#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class VRT4410_DeviceInterface;
class VRT4410_DeviceConnection;

// The analyzer's front panel: mirrors its screen and sends the keys clicked on the picture.
// Mirroring asks for a capture 1000 ms after it starts and then every 600 ms, never while one is
// still pending; the capture is fetched 400 ms after the request, on a timer, over the
// connection's worker thread.
class TRT4410_RemoteControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstIntervalMs = 1000;
    static constexpr int kIntervalMs = 600;
    static constexpr int kCaptureDelayMs = 400;

    explicit TRT4410_RemoteControl(QWidget* owner = nullptr);

    void SetInterface(VRT4410_DeviceInterface* iface) { interface_ = iface; }
    void SetConnection(VRT4410_DeviceConnection* connection);
    void StartMirroring();
    void StopMirroring();
    void FetchScreen();

    bool IsMirroring() const { return mirroring_; }
    bool IsScreenPending() const { return screenPending_; }
    QTimer* TimerScreen() { return &timerScreen_; }
    QLabel* ImageScreen() const { return imageScreen_; }
    // The key button lying over the panel's key of this name (see VRT4410Keys).
    QPushButton* KeyButton(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void timerScreenTimer();
    void KeyClick(int code);
    void ScreenArrived(const QImage& image);

    QLabel* imageDevice_ = nullptr;
    QLabel* imageScreen_ = nullptr;
    QTimer timerScreen_;
    bool screenPending_ = false;
    VRT4410_DeviceInterface* interface_ = nullptr;
    VRT4410_DeviceConnection* connection_ = nullptr;
    bool mirroring_ = false;
};
