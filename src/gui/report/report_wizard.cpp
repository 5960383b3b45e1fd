/*
 * A non-modal dialog that collects report details, builds the report for one recording on a worker
 * thread and then saves and opens the PDF. A build is one heap-allocated Job shared with the
 * worker. The worker writes progress counters and results into it; a 100 ms timer reads the
 * counters into a progress dialog; a queued finished signal hands the results back to the GUI
 * thread. A non-null job_ means a build is running: while it is set, the form is disabled and
 * recording changes and form reloads are ignored. The recording is not owned. The wizard watches
 * the object holding it (its destruction, and Close events on it and its parent frame) and cancels
 * and waits for the worker before the recording can go away.
 */
#include "report_wizard.h"

#include "app/header_panel.h"
#include "config/configuration_window.h"
#include "model/errors.h"
#include "model/power_quality.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QSvgWidget>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <exception>

namespace {

// Store file names handed to the company and user stores' Load as bare names, without a directory.
const QString kCompanyFile = QStringLiteral("company.info");
const QString kUsersFile = QStringLiteral("users.info");
// Placeholder period; ApplyRecordingFields replaces it with the recording's own period once a
// recording is set.
const QString kDefaultPeriod = QStringLiteral("01/09/2017 13:30:00 - 08/09/2017 13:30:00");
// Share of the progress bar that the build takes; pdflatex's two runs take the rest.
constexpr int kBuildShare = 700;
// The bar runs from 0 to 1000: the build fills 0 to 700 and the compile fills 700 to 1000.
constexpr int kProgressMax = 1000;

// Keeps the directory and swaps the last suffix for ".pdf": "/home/u/out.tex" becomes
// "/home/u/out.pdf", and "/home/u/out.a.b" becomes "/home/u/out.a.pdf".
QString PdfPath(const QString& chosen)
{
    const QFileInfo info(chosen);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

// Default for chooseFile_; an empty result means the user gave no file, and SaveAndOpen treats
// that as cancelling.
QString DefaultChosenFile(QWidget* parent, const QString& suggested)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Report"), suggested,
                                                        QStringLiteral("PDF (*.pdf)"));
    if (chosen.isEmpty())
        return {};
    // The dialog asked about the name as typed; the report is written under ".pdf", so a
    // different file it would replace is confirmed here.
    const QString target = PdfPath(chosen);
    // When the chosen name already ends in ".pdf", target equals chosen and the file dialog's own
    // overwrite question has covered it, so no second question is asked.
    if (target != chosen && QFileInfo::exists(target) &&
        QMessageBox::question(parent, QStringLiteral("Save Report"),
                              QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target)) != QMessageBox::Yes)
        return {};
    return target;
}

// With an empty item list the box is left with no current item (-1) instead of a blank selection.
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// Shared by the GUI thread and the worker. cancelled is written by the GUI and read by the
// progress callback. compiling, done and total are written by the worker and polled by
// ShowProgress. failure, outcome and pdf are written only by the worker and read only after the
// watcher reports that it finished.
struct TReportWizard::Job {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> compiling{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::exception_ptr failure;
    VReportOutcome outcome;
    QString pdf;
    QFutureWatcher<void> watcher;
};

TReportWizard::TReportWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TReportWizard"));
    setWindowTitle(QStringLiteral("Report Wizard"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    resize(560, 520);

    // Hooks for the file choice, error messages and opening the PDF, set here to the interactive
    // defaults and used everywhere else instead of direct dialog calls.
    chooseFile_ = DefaultChosenFile;
    reportError_ = [this](const QString& message) { QMessageBox::critical(this, QStringLiteral("Report Wizard"), message); };
    openPdf_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    QWidget* header = MakeHeaderPanel(this, QStringLiteral("New Report"), QStringLiteral(":/art/toolbar/create_report.svg"));

    content_ = new QWidget(this);
    auto* pages = new QTabWidget(content_);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TabUserInformations"));
    comboBoxStandard_ = MakeList(page, "comboBoxStandard", {QStringLiteral("PRODIST <1kV - Brasil")});
    editCompanyName_ = MakeEdit(page, "editCompanyName", QStringLiteral("Customer Name"));
    editMonitoringLocation_ = MakeEdit(page, "editMonitoringLocation", QStringLiteral("Monitoring Location"));
    editSiteOperator_ = MakeEdit(page, "editSiteOperator", QStringLiteral("Site Operator"));
    comboBoxUsers_ = MakeList(page, "comboBoxUsers", {});
    buttonUsersManager_ = new QPushButton(QStringLiteral("Manager..."), page);
    buttonUsersManager_->setObjectName(QStringLiteral("buttonUsersManager"));
    buttonUsersManager_->setAutoDefault(false);
    editAquisitionPeriod_ = MakeEdit(page, "editAquisitionPeriod", kDefaultPeriod);
    comboBoxDeviceType_ = MakeList(page, "comboBoxDeviceType", {QStringLiteral("RU-4410"), QStringLiteral("KLS8000")});
    editDeviceName_ = MakeEdit(page, "editDeviceName", QStringLiteral("Device Name"));
    comboBoxConnectionMode_ = MakeList(page, "comboBoxConnectionMode", ReportConnectionModes());
    comboBoxCurrentClamp_ = MakeList(page, "comboBoxCurrentClamp", ReportCurrentClamps());
    editPtRatio_ = MakeEdit(page, "editPtRatio", QStringLiteral("1"));
    editPtRatio_->setAlignment(Qt::AlignCenter);

    // Present but hidden: no custom standard or connection picture exists yet.
    auto* buttonCustomStandard = new QPushButton(QStringLiteral("Custom..."), page);
    buttonCustomStandard->setObjectName(QStringLiteral("buttonCustomStandard"));
    buttonCustomStandard->hide();
    auto* buttonChooseConnection = new QPushButton(QStringLiteral("Choose"), page);
    buttonChooseConnection->setObjectName(QStringLiteral("buttonChooseConnection"));
    buttonChooseConnection->hide();
    auto* standardRow = new QHBoxLayout();
    standardRow->addWidget(comboBoxStandard_, 1);
    standardRow->addWidget(buttonCustomStandard);
    auto* connectionRow = new QHBoxLayout();
    connectionRow->addWidget(comboBoxConnectionMode_, 1);
    connectionRow->addWidget(buttonChooseConnection);
    auto* usersRow = new QHBoxLayout();
    usersRow->addWidget(comboBoxUsers_, 1);
    usersRow->addWidget(buttonUsersManager_);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Standard:"), standardRow);
    form->addRow(QStringLiteral("Customer company name:"), editCompanyName_);
    form->addRow(QStringLiteral("Customer monitoring location:"), editMonitoringLocation_);
    form->addRow(QStringLiteral("Customer site operator:"), editSiteOperator_);
    form->addRow(QStringLiteral("Operator:"), usersRow);
    form->addRow(QStringLiteral("Acquisition period:"), editAquisitionPeriod_);
    form->addRow(QStringLiteral("Device type:"), comboBoxDeviceType_);
    form->addRow(QStringLiteral("Device name:"), editDeviceName_);
    form->addRow(QStringLiteral("Connection mode:"), connectionRow);
    form->addRow(QStringLiteral("Current clamp:"), comboBoxCurrentClamp_);
    form->addRow(QStringLiteral("PT ratio:"), editPtRatio_);
    pages->addTab(page, QStringLiteral("User informations"));

    buttonGenerateReport_ = new QPushButton(QStringLiteral("&Generate"), content_);
    buttonGenerateReport_->setObjectName(QStringLiteral("buttonGenerateReport"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(buttonGenerateReport_);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(8, 0, 8, 0);
    contentLayout->addWidget(pages, 1);
    contentLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    layout->addWidget(content_, 1);

    // Not modal: the other windows stay usable, and closing the recording's view is how a build
    // can lose its recording (see eventFilter).
    progress_ = new QProgressDialog(QString(), QStringLiteral("Cancel"), 0, kProgressMax, this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setWindowTitle(QStringLiteral("Report Wizard"));
    progress_->setWindowModality(Qt::NonModal);
    // With automatic reset and close off, reaching the maximum does not hide the dialog; only
    // OnBuildFinished does. Minimum duration 0 shows it at once.
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setMinimumDuration(0);
    progress_->hide();
    // Cancel, Escape and the close button: the dialog stays up until the worker has stopped.
    const auto cancel = [this] {
        // Outside a build the progress dialog has nothing to cancel; within one, show() puts back
        // a dialog that cancelling or rejecting has hidden.
        if (!job_)
            return;
        CancelBuild(false);
        progress_->show();
    };
    connect(progress_, &QProgressDialog::canceled, this, cancel);
    connect(progress_, &QProgressDialog::rejected, this, cancel);
    tick_ = new QTimer(this);
    // Progress is polled rather than signalled, so the worker only stores counters and never
    // touches widgets.
    tick_->setInterval(100);
    connect(tick_, &QTimer::timeout, this, &TReportWizard::ShowProgress);

    connect(buttonGenerateReport_, &QPushButton::clicked, this, &TReportWizard::buttonGenerateReportClick);
    connect(buttonUsersManager_, &QPushButton::clicked, this, &TReportWizard::buttonUsersManagerClick);
}

TReportWizard::~TReportWizard()
{
    // The worker reads the recording and the job: it ends before either goes.
    CancelBuild(true);
    // After the wait the queued OnBuildFinished never runs for this job, so the build folder is
    // removed here instead.
    if (job_ && !job_->outcome.buildFolder.isEmpty())
        RemoveBuildFolder(job_->outcome.buildFolder);
}

void TReportWizard::SetRecording(const VPowerQuality* recording, QObject* holder)
{
    // Ignored during a build, so the worker keeps the recording it was started with; the old
    // holder's destroyed connection is dropped before the new one is made.
    if (job_)
        return;
    if (holderConnection_)
        disconnect(holderConnection_);
    recording_ = recording;
    WatchHolder(holder);
}

void TReportWizard::FollowRecording(const VPowerQuality* recording, QObject* holder)
{
    // Follows only while the wizard is shown, and only to a different, non-null recording; the new
    // recording's device type and period then replace the current ones.
    if (job_ || !isVisible() || !recording || recording == recording_)
        return;
    SetRecording(recording, holder);
    ApplyRecordingFields();
}

void TReportWizard::WatchHolder(QObject* holder)
{
    // Filters come off every object watched for the previous holder; QPointer skips those already
    // deleted. A null holder leaves nothing watched.
    for (const QPointer<QObject>& object : std::as_const(watched_))
        if (object)
            object->removeEventFilter(this);
    watched_.clear();
    holder_ = holder;
    if (!holder)
        return;
    holderConnection_ = connect(holder, &QObject::destroyed, this, &TReportWizard::ReleaseRecording);
    // A view in an MDI frame is closed through the frame; either close comes before the
    // recording is freed.
    watched_ << holder;
    if (auto* widget = qobject_cast<QWidget*>(holder); widget && widget->parentWidget())
        watched_ << widget->parentWidget();
    for (const QPointer<QObject>& object : std::as_const(watched_))
        object->installEventFilter(this);
}

bool TReportWizard::eventFilter(QObject* watched, QEvent* event)
{
    // A Close on the holder or its frame during a build cancels and waits, so the worker has
    // stopped before the recording is freed; the event itself passes on unchanged.
    if (event->type() == QEvent::Close && watched_.contains(watched) && job_)
        CancelBuild(true);
    return QDialog::eventFilter(watched, event);
}

void TReportWizard::ReleaseRecording()
{
    // Waits for any worker before forgetting the recording and hiding, so no build outlives its
    // holder's notice.
    CancelBuild(true);
    recording_ = nullptr;
    holder_ = nullptr;
    hide();
}

void TReportWizard::ShowWizard()
{
    // show() on a visible dialog sends no show event, so the reload that showEvent normally does
    // happens here instead.
    if (isVisible() && !job_)
        FormShow();
    show();
    raise();
    activateWindow();
}

void TReportWizard::showEvent(QShowEvent* event)
{
    // Spontaneous show events, which come from the window system rather than a show() call, do not
    // reload the stores or reset the form; neither does a show during a build.
    if (!event->spontaneous() && !job_)
        FormShow();
    QDialog::showEvent(event);
}

void TReportWizard::closeEvent(QCloseEvent* event)
{
    // Closing does not wait: the worker stops at its next progress report, and OnBuildFinished
    // tidies up afterwards.
    CancelBuild(false);
    QDialog::closeEvent(event);
}

void TReportWizard::reject()
{
    // Escape leaves the wizard as closing it does: a running build stops.
    CancelBuild(false);
    QDialog::reject();
}

void TReportWizard::LoadStores()
{
    // The stores are created on first use and reloaded on every call; if the company store throws,
    // the user store is not loaded this time.
    if (!company_)
        company_ = std::make_unique<VCompanyInformation>();
    if (!operators_)
        operators_ = std::make_unique<VUsersInformation>();
    try {
        company_->Load(kCompanyFile);
        operators_->Load(kUsersFile);
    } catch (const VError& error) {
        reportError_(error.Message());
    }
}

void TReportWizard::FillUsers()
{
    comboBoxUsers_->clear();
    comboBoxUsers_->addItems(operators_->GetUsers(true));
    // The first operator is picked, or none when the list is empty.
    comboBoxUsers_->setCurrentIndex(comboBoxUsers_->count() > 0 ? 0 : -1);
}

void TReportWizard::FormShow()
{
    LoadStores();
    FillUsers();
    ApplyRecordingFields();
}

void TReportWizard::ApplyRecordingFields()
{
    if (!recording_)
        return;
    // Relies on operators_ having been created by LoadStores; only the device type and period come
    // from the recording, and the other fields keep what was typed.
    const VReportFields defaults = DefaultReportFields(*recording_, *operators_);
    comboBoxDeviceType_->setCurrentText(defaults.deviceType);
    editAquisitionPeriod_->setText(defaults.period);
}

VReportFields TReportWizard::Fields() const
{
    VReportFields fields;
    fields.customer = editCompanyName_->text();
    fields.location = editMonitoringLocation_->text();
    fields.siteOperator = editSiteOperator_->text();
    fields.operatorName = comboBoxUsers_->currentText();
    fields.period = editAquisitionPeriod_->text();
    fields.deviceType = comboBoxDeviceType_->currentText();
    fields.deviceName = editDeviceName_->text();
    fields.connectionMode = comboBoxConnectionMode_->currentText();
    fields.currentClamp = comboBoxCurrentClamp_->currentText();
    fields.ptRatio = editPtRatio_->text();
    return fields;
}

void TReportWizard::buttonUsersManagerClick()
{
    if (!configuration_)
        return;
    // The configuration window runs modally on its users page and is put back on the page it
    // showed before.
    const int page = configuration_->CurrentPage();
    configuration_->ShowPage(TConfigurationWindow::UsersPage);
    if (configuration_->exec() == QDialog::Accepted) {
        const QString chosen = comboBoxUsers_->currentText();
        LoadStores();
        FillUsers();
        // The operator picked before stays picked when the edit kept it.
        if (const int at = comboBoxUsers_->findText(chosen); at >= 0)
            comboBoxUsers_->setCurrentIndex(at);
    }
    // Checked again because exec ran a nested event loop in which the configuration window could
    // have gone away.
    if (configuration_)
        configuration_->ShowPage(page);
}

void TReportWizard::buttonGenerateReportClick()
{
    // Only one build at a time, and only for a recording that has measurements; the stores are
    // reread so the build uses the company data as it is now.
    if (job_ || !recording_ || recording_->MeasurementCount() == 0)
        return;
    LoadStores();

    auto job = std::make_unique<Job>();
    Job* const running = job.get();
    // The worker gets copies of the fields, company data and options. Only the recording and the
    // Job are shared by pointer, and both are kept alive by cancelling and waiting before either
    // can be freed.
    const VPowerQuality* const recording = recording_;
    const VReportFields fields = Fields();
    const VCompanyInformation company = *company_;
    const VCompileOptions options = compileOptions_ ? *compileOptions_ : CompileOptionsFromSettings();
    // Runs on the worker thread. It stores the counters, and its return value is the inverted
    // cancel flag, which tells the builder and the compiler whether to carry on.
    const VReportProgress report = [running](qint64 done, qint64 total) {
        running->done = done;
        running->total = total;
        return !running->cancelled.load();
    };
    // Queued, so OnBuildFinished always runs later from the event loop, after the code that
    // started or waited on the build has returned.
    connect(&job->watcher, &QFutureWatcher<void>::finished, this, &TReportWizard::OnBuildFinished, Qt::QueuedConnection);
    job_ = std::move(job);

    content_->setEnabled(false);
    progress_->setLabelText(QStringLiteral("Building the report ..."));
    progress_->setValue(0);
    progress_->show();
    tick_->start();
    running->watcher.setFuture(QtConcurrent::run([running, recording, fields, company, options, report] {
        try {
            VReportBuilder builder(*recording, fields, company);
            builder.SetProgress(report);
            running->outcome = builder.Build();
            // The counters restart for the compile, so the bar moves on from 700 rather than
            // jumping back.
            running->compiling = true;
            running->done = 0;
            running->total = 0;
            running->pdf = CompileReport(running->outcome.masterFile, options, report);
        } catch (...) {
            // Any exception, of any type, is kept and rethrown on the GUI thread by
            // OnBuildFinished.
            running->failure = std::current_exception();
        }
    }));
}

void TReportWizard::ShowProgress()
{
    // After a cancel the bar and label freeze, so "Cancelling ..." stays visible.
    if (!job_ || job_->cancelled)
        return;
    const qint64 total = job_->total.load();
    const qint64 done = job_->done.load();
    // For example, a build at 35 of 100 shows 0.35 × 700 = 245, and a compile at 1 of 2 shows 700
    // + 0.5 × 300 = 850; a done count above total is clamped, and a total of 0 shows the start of
    // the segment.
    const double share = total > 0 ? double(std::min(done, total)) / double(total) : 0.0;
    if (job_->compiling) {
        progress_->setLabelText(QStringLiteral("Compiling the PDF ..."));
        progress_->setValue(kBuildShare + int(share * (kProgressMax - kBuildShare)));
    } else {
        progress_->setValue(int(share * kBuildShare));
    }
}

void TReportWizard::CancelBuild(bool wait)
{
    if (!job_)
        return;
    // Only sets the flag; the worker notices it at its next progress report. With wait, the GUI
    // thread blocks until the worker has returned.
    job_->cancelled = true;
    progress_->setLabelText(QStringLiteral("Cancelling ..."));
    if (wait)
        job_->watcher.waitForFinished();
}

void TReportWizard::OnBuildFinished()
{
    if (!job_)
        return;
    // Moved out first, so job_ is already null while the save dialogs run, and the Job is freed
    // when this method returns.
    const std::unique_ptr<Job> job = std::move(job_);
    tick_->stop();
    progress_->hide();
    content_->setEnabled(true);

    const QString buildFolder = job->outcome.buildFolder;
    QString saved;
    try {
        // A worker failure is reported even if a cancel came too; a cancel discards a finished
        // PDF.
        if (job->failure)
            std::rethrow_exception(job->failure);
        if (job->cancelled)
            throw VCancelled();
        saved = SaveAndOpen(job->pdf, buildFolder);
    } catch (const VCancelled&) {
        // Cancelling says nothing and leaves nothing.
        RemoveBuildFolder(buildFolder);
    } catch (const VCompileError& error) {
        // pdflatex's log and the pieces stay for a look at what went wrong.
        reportError_(QStringLiteral("The report could not be compiled.\n%1\n\nThe generated files are kept in %2")
                         .arg(error.Message(), QDir::toNativeSeparators(buildFolder)));
    } catch (const VError& error) {
        RemoveBuildFolder(buildFolder);
        reportError_(QStringLiteral("The report could not be built.\n%1").arg(error.Message()));
    } catch (const std::exception& error) {
        RemoveBuildFolder(buildFolder);
        reportError_(QStringLiteral("The report could not be built.\n%1").arg(QString::fromLocal8Bit(error.what())));
    }
    // The wizard hides only after a saved PDF, so after a failure or a cancel the form stays open
    // for another try; listeners get an empty path in those cases.
    if (!saved.isEmpty())
        hide();
    Q_EMIT BuildFinished(saved);
}

QString TReportWizard::SaveAndOpen(const QString& pdf, const QString& buildFolder)
{
    // The customer name becomes the suggested file name with slashes turned into underscores:
    // "North/Plant" suggests "North_Plant.pdf", and an empty name suggests "report.pdf".
    QString base = editCompanyName_->text().trimmed();
    base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString suggested = (base.isEmpty() ? QStringLiteral("report") : base) + QStringLiteral(".pdf");
    // A place that cannot be written is said, and another can be chosen; the PDF waits.
    QString saved;
    while (saved.isEmpty()) {
        const QString chosen = chooseFile_(this, suggested);
        // Giving no file ends the loop as a cancel, which makes OnBuildFinished remove the build
        // folder.
        if (chosen.isEmpty())
            throw VCancelled();
        try {
            // A copy that fails leaves an existing file as it was; the build folder goes only after it.
            saved = SaveReport(pdf, chosen, buildFolder);
        } catch (const VError& error) {
            reportError_(QStringLiteral("The report could not be saved.\n%1").arg(error.Message()));
        }
    }
    // Reached only after a successful save, so the PDF is opened from its saved location.
    openPdf_(saved);
    return saved;
}
