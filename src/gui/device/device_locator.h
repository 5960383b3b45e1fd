#pragma once

#include "device/device_interface.h"
#include "device/locator_buttons.h"

#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TRT4410_RemoteControl;
class VDeviceConnection;
class VRT4410_DeviceConnection;
class VRT4410_DeviceInterface;
struct VRemoteFile;

// The window that searches for analyzers, connects to one, lists its memory card, downloads or
// opens a recording and shows the remote control. All network work runs through the device
// interface and its connections, off the GUI thread; closing the window cancels a transfer.
class TDeviceLocator : public QWidget {
    Q_OBJECT
public:
    // Opens a downloaded recording (the main window's OpenRecordingFile).
    using OpenRecording = std::function<void(const QString& path)>;
    // The save dialog: proposed file name and filter index (1 CSV, 2 BMP, 3 PQA, 0 as it is) in,
    // chosen path out ("" when cancelled).
    using SaveChooser = std::function<QString(const QString& proposed, int filterIndex)>;

    explicit TDeviceLocator(OpenRecording openRecording, QWidget* parent = nullptr);
    ~TDeviceLocator() override;

    VRT4410_DeviceInterface* DeviceInterface() const { return interface_; }
    void SetSaveChooser(SaveChooser chooser) { saveChooser_ = std::move(chooser); }
    void SetErrorReporter(std::function<void(const QString&)> reporter) { reportError_ = std::move(reporter); }
    QTreeWidget* ListViewDevices() const { return listViewDevices_; }
    QTreeWidget* ListViewFiles() const { return listViewFiles_; }
    QToolButton* Button(const QString& objectName) const;
    QLabel* LabelStatus() const { return labelStatus_; }
    QProgressBar* ProgressBar() const { return progressBarDownload_; }
    TRT4410_RemoteControl* RemoteControl(VDeviceConnection* connection) const;
    VDeviceConnection* CurrentConnection() const { return current_; }

    void toolButtonSearchClick();
    void toolButtonConnectClick();
    void toolButtonDisconnectClick();
    void toolButtonFileRefreshClick();
    void toolButtonDownloadFileClick();
    void toolButtonCreateReportClick();
    void toolButtonRemoteControlClick();
    void timerLocatingTimer();
    void listViewDevicesClick();
    void listViewFilesClick();
    void listViewFilesSelectItem();
    void listViewFilesColumnClick(int column);

private:
    QToolButton* AddButton(const QString& name, const QString& hint, const QString& text, const QIcon& icon);
    void ApplyButtons();
    void UpdateButtonsSearching();
    void UpdateButtonsConnected();
    void UpdateButtonsDisconnected();
    bool IsOpenableFile(QTreeWidgetItem* row = nullptr) const;
    QTreeWidgetItem* RowOf(VDeviceConnection* connection) const;
    void SetLed(QTreeWidgetItem* row, bool lit);
    void AddDevice(VDeviceConnection* connection);
    void Attach(VRT4410_DeviceConnection* connection);
    void ShowFiles(const QList<VRemoteFile>& files);
    void StartDownload(const QString& remoteName, const QString& localPath, bool openAfter);
    void ReportError(const QString& message);

    QToolBar* toolBarDeviceLocator_ = nullptr;
    QMap<QString, QToolButton*> buttons_;
    QTreeWidget* listViewDevices_ = nullptr;
    QTreeWidget* listViewFiles_ = nullptr;
    QProgressBar* progressBarDownload_ = nullptr;
    QLabel* labelStatus_ = nullptr;
    QTimer timerLocating_;
    VLocatorButtons state_;
    VRT4410_DeviceInterface* interface_ = nullptr;
    QPointer<VDeviceConnection> current_;
    int sortColumn_ = 0;
    QMap<VDeviceConnection*, TRT4410_RemoteControl*> remoteControls_;
    QString openAfterDownload_;
    qint64 downloadSize_ = 0;
    OpenRecording openRecording_;
    SaveChooser saveChooser_;
    std::function<void(const QString&)> reportError_;
};
