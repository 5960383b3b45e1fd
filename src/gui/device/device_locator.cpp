/*
 * A window that finds analyzers, connects to one of them at a time, lists its files, and downloads
 * them or downloads and opens them. A search clears the device list, asks the interface to locate,
 * and starts a 2 s single-shot timer; devices arrive through deviceFound, and each row carries its
 * connection in Qt::UserRole. current_ is the connection the user chose; its connectedChanged and
 * fileListReady drive the file list and the buttons, while other connections only relight their
 * own row's LED and have their file lists ignored. Button enablement lives in state_, which the
 * VLocatorButtonRules helpers and the click handlers set and ApplyButtons copies onto the buttons.
 * Remote-control windows are created on demand, one for each connection, and are deleted before
 * the interface.
 */
#include "device_locator.h"

#include "rt4410_remote_control.h"

#include "config/folders.h"
#include "device/device_error.h"
#include "device/device_interface.h"
#include "device/remote_files.h"
#include "model/datetime.h"
#include "model/sort.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QSvgWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Length of a search in milliseconds. A locateFinished signal that arrives earlier ends the search
// sooner.
constexpr int kLocatingMs = 2000;
// Column 0 of each file row keeps the raw size under this role, so a download can read it without
// parsing the size text.
constexpr int kSizeRole = Qt::UserRole + 1;
// SaveFilterIndex counts these filters from 1, and 0 means no matching filter (see
// toolButtonDownloadFileClick).
const QStringList kSaveFilters = {QStringLiteral("Comma Separated Values (*.csv)"), QStringLiteral("Bitmap Images (*.bmp)"),
                                  QStringLiteral("Power Quality Analyzer (*.pqa)")};

// Draws an antialiased 11 px disc, outlined in a darker shade, on a transparent 16x16 pixmap.
QIcon Led(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.darker(170), 1));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

VDeviceConnection* ConnectionOf(const QTreeWidgetItem* row)
{
    // A null row, a row without the data, or an object that is not a VDeviceConnection all give
    // nullptr.
    return row ? qobject_cast<VDeviceConnection*>(row->data(0, Qt::UserRole).value<QObject*>()) : nullptr;
}

// Ascending by the column the list was sorted on: names without letter case, dates and sizes as
// the analyzer's list shows them. A text that does not read sorts first.
class FileRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // A row that is not yet in a tree compares by column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString a = text(column);
        const QString b = other.text(column);
        try {
            // Example: on column 0, "ab" sorts before "AC", because the comparison ignores letter
            // case.
            if (column == 1)
                return VSort::CompareDateTimes(a, b) < 0;
            if (column == 2)
                return VSort::CompareSizes(a, b) < 0;
        } catch (const VError&) {
            // If the VSort helpers throw on a text they cannot read, an empty text sorts before
            // any non-empty one, and two empty texts count as equal; other texts fall back to a
            // plain comparison.
            return a.isEmpty() ? !b.isEmpty() : a < b;
        }
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

} // namespace

// openRecording_ may be empty, and then Open downloads the file without opening it.
TDeviceLocator::TDeviceLocator(OpenRecording openRecording, QWidget* parent)
    : QWidget(parent), openRecording_(std::move(openRecording))
{
    setObjectName(QStringLiteral("TDeviceLocator"));
    setWindowTitle(QStringLiteral("Device Locator"));
    resize(760, 520);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("panelPicture"));
    side->setAutoFillBackground(true);
    QPalette white = side->palette();
    white.setColor(QPalette::Window, Qt::white);
    side->setPalette(white);
    side->setFixedWidth(120);
    auto* sideLayout = new QVBoxLayout(side);
    auto* picture = new QSvgWidget(QStringLiteral(":/art/toolbar/locate_devices.svg"), side);
    picture->setFixedSize(96, 96);
    sideLayout->addWidget(picture, 0, Qt::AlignHCenter | Qt::AlignTop);
    sideLayout->addStretch();
    layout->addWidget(side);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(right, 1);

    toolBarDeviceLocator_ = new QToolBar(this);
    toolBarDeviceLocator_->setObjectName(QStringLiteral("toolBarDeviceLocator"));
    toolBarDeviceLocator_->setIconSize(QSize(32, 32));
    toolBarDeviceLocator_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QStyle* s = style();
    AddButton(QStringLiteral("toolButtonSearch"), QStringLiteral("Search for devices"), QStringLiteral("Search"),
              s->standardIcon(QStyle::SP_BrowserReload));
    AddButton(QStringLiteral("toolButtonConnect"), QStringLiteral("Connect to selected device"), QStringLiteral("Connect"),
              s->standardIcon(QStyle::SP_DialogYesButton));
    AddButton(QStringLiteral("toolButtonDisconnect"), QStringLiteral("Disconnect from device"), QStringLiteral("Disconnect"),
              s->standardIcon(QStyle::SP_DialogNoButton));
    AddButton(QStringLiteral("toolButtonFileRefresh"), QStringLiteral("Refresh device's file list"), QStringLiteral("Refresh"),
              s->standardIcon(QStyle::SP_FileDialogContentsView));
    AddButton(QStringLiteral("toolButtonDownloadFile"), QStringLiteral("Download the selected file"), QStringLiteral("Download"),
              s->standardIcon(QStyle::SP_DialogSaveButton));
    AddButton(QStringLiteral("toolButtonCreateReport"), QStringLiteral("Open selected file"), QStringLiteral("Open"),
              s->standardIcon(QStyle::SP_DialogOpenButton));
    toolBarDeviceLocator_->addSeparator();
    AddButton(QStringLiteral("toolButtonRemoteControl"), QStringLiteral("Remote Control"), QStringLiteral("Remote Control"),
              s->standardIcon(QStyle::SP_ComputerIcon));
    right->addWidget(toolBarDeviceLocator_);
    // Button looks buttons up by object name, so these strings must match the names passed to
    // AddButton above.
    connect(Button(QStringLiteral("toolButtonSearch")), &QToolButton::clicked, this, &TDeviceLocator::toolButtonSearchClick);
    connect(Button(QStringLiteral("toolButtonConnect")), &QToolButton::clicked, this, &TDeviceLocator::toolButtonConnectClick);
    connect(Button(QStringLiteral("toolButtonDisconnect")), &QToolButton::clicked, this, &TDeviceLocator::toolButtonDisconnectClick);
    connect(Button(QStringLiteral("toolButtonFileRefresh")), &QToolButton::clicked, this, &TDeviceLocator::toolButtonFileRefreshClick);
    connect(Button(QStringLiteral("toolButtonDownloadFile")), &QToolButton::clicked, this, &TDeviceLocator::toolButtonDownloadFileClick);
    connect(Button(QStringLiteral("toolButtonCreateReport")), &QToolButton::clicked, this, &TDeviceLocator::toolButtonCreateReportClick);
    connect(Button(QStringLiteral("toolButtonRemoteControl")), &QToolButton::clicked, this,
            &TDeviceLocator::toolButtonRemoteControlClick);

    auto* devicesBox = new QGroupBox(QStringLiteral("  Devices  "), this);
    auto* devicesLayout = new QVBoxLayout(devicesBox);
    listViewDevices_ = new QTreeWidget(devicesBox);
    listViewDevices_->setObjectName(QStringLiteral("listViewDevices"));
    listViewDevices_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("Port")});
    listViewDevices_->setRootIsDecorated(false);
    listViewDevices_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the file list sorts by header clicks; the device rows stay in the order they were
    // found.
    listViewDevices_->header()->setSectionsClickable(false);
    listViewDevices_->setColumnWidth(0, 115);
    listViewDevices_->setColumnWidth(1, 100);
    listViewDevices_->setColumnWidth(2, 55);
    devicesLayout->addWidget(listViewDevices_);
    right->addWidget(devicesBox, 1);
    connect(listViewDevices_, &QTreeWidget::itemSelectionChanged, this, &TDeviceLocator::listViewDevicesClick);

    auto* filesBox = new QGroupBox(QStringLiteral("  Files  "), this);
    auto* filesLayout = new QVBoxLayout(filesBox);
    listViewFiles_ = new QTreeWidget(filesBox);
    listViewFiles_->setObjectName(QStringLiteral("listViewFiles"));
    listViewFiles_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Size")});
    listViewFiles_->setRootIsDecorated(false);
    listViewFiles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listViewFiles_->setColumnWidth(0, 167);
    listViewFiles_->setColumnWidth(1, 138);
    listViewFiles_->setColumnWidth(2, 80);
    listViewFiles_->header()->setSectionsClickable(true);
    listViewFiles_->header()->setSortIndicatorShown(true);
    // No column shows an indicator, and because sorting is never switched on, files stay in the
    // order the analyzer lists them until a header is clicked.
    listViewFiles_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    filesLayout->addWidget(listViewFiles_);
    right->addWidget(filesBox, 2);
    // listViewFilesClick has to run first, because listViewFilesSelectItem builds on the
    // state_.download it sets.
    connect(listViewFiles_, &QTreeWidget::itemSelectionChanged, this, [this] {
        listViewFilesClick();
        listViewFilesSelectItem();
    });
    connect(listViewFiles_->header(), &QHeaderView::sectionClicked, this, &TDeviceLocator::listViewFilesColumnClick);

    auto* statusBar = new QStatusBar(this);
    progressBarDownload_ = new QProgressBar(statusBar);
    progressBarDownload_->setObjectName(QStringLiteral("progressBarDownload"));
    progressBarDownload_->setMaximumWidth(200);
    progressBarDownload_->setVisible(false);
    labelStatus_ = new QLabel(statusBar);
    labelStatus_->setObjectName(QStringLiteral("labelStatus"));
    statusBar->addWidget(progressBarDownload_);
    statusBar->addWidget(labelStatus_, 1);
    right->addWidget(statusBar);

    timerLocating_.setInterval(kLocatingMs);
    timerLocating_.setSingleShot(true);
    connect(&timerLocating_, &QTimer::timeout, this, &TDeviceLocator::timerLocatingTimer);

    interface_ = new VRT4410_DeviceInterface(this);
    interface_->Initialize();
    connect(interface_, &VDeviceInterface::deviceFound, this, &TDeviceLocator::AddDevice);
    connect(interface_, &VDeviceInterface::statusChanged, labelStatus_, &QLabel::setText);
    // The search reuses the download bar. Example: at position 3 of 10 the bar is shown, and at 10
    // of 10 it is hidden.
    connect(interface_, &VDeviceInterface::locateProgress, this, [this](int position, int maximum) {
        progressBarDownload_->setRange(0, maximum);
        progressBarDownload_->setValue(position);
        progressBarDownload_->setVisible(position < maximum);
    });
    connect(interface_, &VRT4410_DeviceInterface::sendFailed, labelStatus_, &QLabel::setText);
    // Both run 2 s; whichever ends first ends the search, so the buttons never wait on a stale bar.
    connect(interface_, &VDeviceInterface::locateFinished, this, [this] {
        if (timerLocating_.isActive())
            timerLocatingTimer();
    });

    // This applies state_ as it is before any search has run.
    ApplyButtons();
}

TDeviceLocator::~TDeviceLocator()
{
    // The remote controls go first; deleting the interface then stops every connection's transfer.
    qDeleteAll(remoteControls_);
    remoteControls_.clear();
    // Deleting a child QObject removes it from its parent, so teardown of the window does not
    // delete the interface a second time.
    delete interface_;
}

QToolButton* TDeviceLocator::AddButton(const QString& name, const QString& hint, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(toolBarDeviceLocator_);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setText(text);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    toolBarDeviceLocator_->addWidget(button);
    // Each button is registered under its object name, and Button and ApplyButtons look it up
    // there.
    buttons_.insert(name, button);
    return button;
}

QToolButton* TDeviceLocator::Button(const QString& objectName) const
{
    // Gives nullptr for a name that AddButton never registered.
    return buttons_.value(objectName);
}

TRT4410_RemoteControl* TDeviceLocator::RemoteControl(VDeviceConnection* connection) const
{
    // Gives nullptr until the connection has first asked for a remote control.
    return remoteControls_.value(connection);
}

void TDeviceLocator::ApplyButtons()
{
    Button(QStringLiteral("toolButtonSearch"))->setEnabled(state_.search);
    Button(QStringLiteral("toolButtonConnect"))->setEnabled(state_.connect);
    Button(QStringLiteral("toolButtonDisconnect"))->setEnabled(state_.disconnect);
    Button(QStringLiteral("toolButtonFileRefresh"))->setEnabled(state_.fileRefresh);
    Button(QStringLiteral("toolButtonDownloadFile"))->setEnabled(state_.download);
    Button(QStringLiteral("toolButtonCreateReport"))->setEnabled(state_.openFile);
    Button(QStringLiteral("toolButtonRemoteControl"))->setEnabled(state_.remoteControl);
}

void TDeviceLocator::UpdateButtonsSearching()
{
    VLocatorButtonRules::Searching(state_);
    ApplyButtons();
}

void TDeviceLocator::UpdateButtonsConnected()
{
    QTreeWidgetItem* selected = listViewFiles_->currentItem();
    // The current item can exist without being selected, so both conditions are needed before a
    // file counts as chosen.
    const bool fileSelected = selected && selected->isSelected();
    VLocatorButtonRules::Connected(state_, fileSelected, fileSelected && IsOpenableFile(selected),
                                   current_ && current_->CanRemoteControl());
    ApplyButtons();
}

void TDeviceLocator::UpdateButtonsDisconnected()
{
    VLocatorButtonRules::Disconnected(state_);
    ApplyButtons();
}

bool TDeviceLocator::IsOpenableFile(QTreeWidgetItem* row) const
{
    // With no row given, the first selected file is checked instead; with no selection the result
    // is false.
    if (!row) {
        const QList<QTreeWidgetItem*> selected = listViewFiles_->selectedItems();
        row = selected.isEmpty() ? nullptr : selected.first();
    }
    return row && VRemoteFiles::IsOpenableFile(row->text(0));
}

QTreeWidgetItem* TDeviceLocator::RowOf(VDeviceConnection* connection) const
{
    // A linear scan that gives nullptr once the row is gone, for example after a new search has
    // cleared the list; SetLed then does nothing.
    for (int i = 0; i < listViewDevices_->topLevelItemCount(); ++i)
        if (ConnectionOf(listViewDevices_->topLevelItem(i)) == connection)
            return listViewDevices_->topLevelItem(i);
    return nullptr;
}

void TDeviceLocator::SetLed(QTreeWidgetItem* row, bool lit)
{
    // Function-local statics, so each icon is drawn once, on the first call, and shared by every
    // row.
    static const QIcon grey = Led(QColor(0x9a, 0x9a, 0x9a));
    static const QIcon green = Led(QColor(0x2e, 0xcc, 0x40));
    if (row)
        row->setIcon(0, lit ? green : grey);
}

void TDeviceLocator::AddDevice(VDeviceConnection* connection)
{
    auto* row = new QTreeWidgetItem(listViewDevices_);
    row->setText(0, connection->GetName());
    row->setText(1, connection->GetAddress());
    row->setText(2, QString::number(connection->GetReplyPort()));
    row->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(connection));
    SetLed(row, connection->IsConnected());
    // Only RT4410 connections get their signals wired up. Any other connection still appears in
    // the list with its LED.
    if (auto* rt4410 = qobject_cast<VRT4410_DeviceConnection*>(connection))
        Attach(rt4410);
}

void TDeviceLocator::Attach(VRT4410_DeviceConnection* connection)
{
    // If the same connection object is reported again, this flag keeps its handlers from being
    // connected a second time, so each handler runs only once per signal.
    if (connection->property("locatorAttached").toBool())
        return;
    connection->setProperty("locatorAttached", true);
    connect(connection, &VDeviceConnection::connectedChanged, this, [this, connection](bool connected) {
        SetLed(RowOf(connection), connected);
        if (connection != current_)
            return;
        if (connected) {
            UpdateButtonsConnected();
            connection->RefreshFileList();
        } else {
            listViewFiles_->clear();
            UpdateButtonsDisconnected();
            // After the Disconnected rules have run, Connect is offered again as long as any
            // device is listed.
            state_.connect = listViewDevices_->topLevelItemCount() > 0;
            ApplyButtons();
            // The window is closed but kept, so a later request reuses it.
            if (RemoteControl(connection))
                RemoteControl(connection)->close();
        }
    });
    connect(connection, &VDeviceConnection::fileListReady, this, [this, connection](const QList<VRemoteFile>& files) {
        if (connection == current_)
            ShowFiles(files);
    });
    connect(connection, &VDeviceConnection::downloadStarted, this, [this] {
        // downloadSize_ was set by the click handler just before the download started. The bar
        // counts kB, and the floor of 1 keeps a tiny file's range from being 0..0, which Qt draws
        // as a busy bar. Example: 5,000,000 bytes gives a maximum of 4882.
        progressBarDownload_->setRange(0, int(std::max<qint64>(1, downloadSize_ / 1024)));
        progressBarDownload_->setValue(0);
        progressBarDownload_->setVisible(true);
        labelStatus_->setText(QStringLiteral("Downloading..."));
    });
    connect(connection, &VDeviceConnection::downloadProgress, this, [this](qint64 done, qint64 total) {
        // The bar counts kB, so files beyond 2 GB still fit its int range.
        if (downloadSize_ <= 0 && total > 0)
            progressBarDownload_->setRange(0, int(std::max<qint64>(1, total / 1024)));
        // The value is clamped, so a transfer that overshoots its expected size still leaves the
        // bar at its maximum.
        progressBarDownload_->setValue(int(std::min<qint64>(done / 1024, progressBarDownload_->maximum())));
    });
    connect(connection, &VDeviceConnection::downloadFinished, this, [this](const QString&, const QString& local) {
        progressBarDownload_->setValue(progressBarDownload_->maximum());
        progressBarDownload_->setVisible(false);
        labelStatus_->setText(QStringLiteral("Download done"));
        // Only the file started through Open sets openAfterDownload_, so a plain Download never
        // opens anything.
        if (!openAfterDownload_.isEmpty() && local == openAfterDownload_) {
            openAfterDownload_.clear();
            if (openRecording_)
                openRecording_(local);
        }
    });
    connect(connection, &VDeviceConnection::failed, this, [this](const QString& message, bool cancelled) {
        progressBarDownload_->setVisible(false);
        // Any failure drops a pending open. A cancellation updates only the status text and shows
        // no message box.
        openAfterDownload_.clear();
        labelStatus_->setText(message);
        if (!cancelled)
            ReportError(message);
    });
    connect(connection, &VDeviceConnection::remoteControlRequested, this, [this, connection] {
        // A reference into the map: on the first request it holds nullptr, and the window created
        // below is stored through it.
        TRT4410_RemoteControl*& window = remoteControls_[connection];
        if (!window) {
            window = new TRT4410_RemoteControl(this);
            window->SetInterface(interface_);
            window->SetConnection(connection);
        }
        window->show();
        window->raise();
        // Mirroring is started on every request, including for a window that already exists.
        window->StartMirroring();
    });
}

void TDeviceLocator::ShowFiles(const QList<VRemoteFile>& files)
{
    listViewFiles_->clear();
    for (const VRemoteFile& file : files) {
        auto* row = new FileRow(listViewFiles_);
        row->setText(0, file.name);
        // A file without a valid modification time leaves the Date cell empty.
        if (file.modified.isValid())
            row->setText(1, VDateTime::DateTimeToString(VDateTime::FromDateTime(file.modified.toLocalTime())));
        row->setText(2, VRemoteFiles::SizeText(file.size));
        row->setData(0, kSizeRole, file.size);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The buttons are recomputed, because the rebuilt list has no selection.
    UpdateButtonsConnected();
}

void TDeviceLocator::ReportError(const QString& message)
{
    // reportError_ replaces the message box when it is set.
    if (reportError_)
        reportError_(message);
    else
        QMessageBox::warning(this, QStringLiteral("Device Locator"), message);
}

void TDeviceLocator::toolButtonSearchClick()
{
    // The list is cleared before Locate. If Locate throws, the buttons stay as they were and the
    // timer is not started.
    listViewDevices_->clear();
    try {
        interface_->Locate();
    } catch (const VError& error) {
        ReportError(error.Message());
        return;
    }
    UpdateButtonsSearching();
    timerLocating_.start();
}

void TDeviceLocator::timerLocatingTimer()
{
    // Also reached from locateFinished, so stopping here makes sure the timer cannot fire a second
    // time.
    timerLocating_.stop();
    progressBarDownload_->setVisible(false);
    UpdateButtonsDisconnected();
    state_.connect = listViewDevices_->topLevelItemCount() > 0;
    // If current_ is still connected, the Connected rules override the disconnected state set just
    // above.
    if (current_ && current_->IsConnected())
        UpdateButtonsConnected();
    ApplyButtons();
}

void TDeviceLocator::listViewDevicesClick()
{
    // Selections made during a search are ignored until the search ends.
    if (timerLocating_.isActive())
        return;
    state_.connect = listViewDevices_->topLevelItemCount() > 0;
    ApplyButtons();
}

void TDeviceLocator::toolButtonConnectClick()
{
    QTreeWidgetItem* row = listViewDevices_->currentItem();
    VDeviceConnection* connection = ConnectionOf(row);
    if (!connection)
        return;
    // Only one connection is kept up: switching to another device disconnects the previous one.
    // The buttons change later, when connectedChanged arrives.
    if (current_ && current_ != connection && current_->IsConnected())
        current_->Disconnect();
    current_ = connection;
    listViewFiles_->clear();
    labelStatus_->setText(QStringLiteral("Connecting to %1...").arg(connection->GetAddress()));
    connection->Connect();
}

void TDeviceLocator::toolButtonDisconnectClick()
{
    if (!current_)
        return;
    // The window does not change here; the list and the buttons follow the connectedChanged(false)
    // signal.
    current_->Disconnect();
}

void TDeviceLocator::toolButtonFileRefreshClick()
{
    if (current_)
        current_->RefreshFileList();
}

void TDeviceLocator::listViewFilesClick()
{
    const bool selected = !listViewFiles_->selectedItems().isEmpty();
    // Download needs a selected file and a current connection that is up.
    state_.download = selected && current_ && current_->IsConnected();
    ApplyButtons();
}

void TDeviceLocator::listViewFilesSelectItem()
{
    state_.openFile = state_.download && IsOpenableFile();
    ApplyButtons();
}

void TDeviceLocator::listViewFilesColumnClick(int column)
{
    // Always ascending, as often as the header is clicked.
    sortColumn_ = column;
    listViewFiles_->sortItems(column, Qt::AscendingOrder);
    listViewFiles_->header()->setSortIndicator(column, Qt::AscendingOrder);
}

void TDeviceLocator::toolButtonDownloadFileClick()
{
    const QList<QTreeWidgetItem*> selected = listViewFiles_->selectedItems();
    if (selected.isEmpty() || !current_)
        return;
    const QString caption = selected.first()->text(0);
    // The index is 1-based. Example: a value of 2 preselects kSaveFilters.at(1), and 0 leaves the
    // dialog's own default.
    const int index = VRemoteFiles::SaveFilterIndex(VRemoteFiles::Extension(caption)).value_or(0);
    QString chosen;
    if (saveChooser_) {
        chosen = saveChooser_(caption, index);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save the analyzer's file"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(kSaveFilters);
        if (index > 0)
            dialog.selectNameFilter(kSaveFilters.at(index - 1));
        dialog.selectFile(caption);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return;
    try {
        // SavePath may give a different path than the one chosen, and the overwrite question is
        // asked only for that different path. A test chooser skips the question.
        const QString local = VRemoteFiles::SavePath(chosen, caption);
        // The dialog asked about the name typed; the file written keeps the analyzer's extension.
        if (!saveChooser_ && local != QFileInfo(chosen).absoluteFilePath() && QFileInfo::exists(local) &&
            QMessageBox::question(this, QStringLiteral("Device Locator"),
                                  QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(local)) != QMessageBox::Yes)
            return;
        // This must be set before StartDownload, because downloadStarted sizes the bar from it.
        downloadSize_ = selected.first()->data(0, kSizeRole).toLongLong();
        StartDownload(caption, local, false);
    } catch (const VError& error) {
        ReportError(error.Message());
    }
}

void TDeviceLocator::toolButtonCreateReportClick()
{
    const QList<QTreeWidgetItem*> selected = listViewFiles_->selectedItems();
    if (selected.isEmpty() || !current_)
        return;
    const QString caption = selected.first()->text(0);
    try {
        downloadSize_ = selected.first()->data(0, kSizeRole).toLongLong();
        // The file goes into the temporary folder under its analyzer name, and openRecording_
        // opens it when downloadFinished reports that same path.
        StartDownload(caption, VRemoteFiles::LocalPath(VSystemFolders::Instance().GetTempFolder(), caption), true);
    } catch (const VError& error) {
        ReportError(error.Message());
    }
}

void TDeviceLocator::StartDownload(const QString& remoteName, const QString& localPath, bool openAfter)
{
    // A plain download clears any pending open, so a file started earlier with Open is not opened
    // when it finishes.
    openAfterDownload_ = openAfter ? localPath : QString();
    // Every remote name is read from kRecordingFolder on the analyzer.
    current_->Download(VRemoteFiles::kRecordingFolder + remoteName, localPath);
}

void TDeviceLocator::toolButtonRemoteControlClick()
{
    // Does nothing unless current_ is set and connected.
    if (current_ && current_->IsConnected())
        current_->ShowRemoteControl();
}
