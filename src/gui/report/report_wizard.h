#pragma once

#include "config/company_information.h"
#include "report/report_builder.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTimer;
class TConfigurationWindow;
class VPowerQuality;

// The cover data of the compliance report and its build. One instance lives for the whole run;
// "Create Report" hands it the active view's recording. The build itself is the core's
// (VReportBuilder, CompileReport, SaveReport) and runs on a worker thread while the windows stay
// usable; this window collects the fields and shows progress, errors and the result.
class TReportWizard : public QDialog {
    Q_OBJECT

public:
    explicit TReportWizard(QWidget* parent = nullptr);
    ~TReportWizard() override;

    // The recording is not owned; `holder` owns it (the view). Closing the holder stops a
    // running build and waits for its worker before the recording can go; its destruction makes
    // the wizard let go and hide. While a build runs the wizard keeps the recording it builds.
    void SetRecording(const VPowerQuality* recording, QObject* holder = nullptr);
    // The active view changed while the wizard is open: take its recording, keeping what the
    // user typed; the recording-dependent fields (device type, period) follow it.
    void FollowRecording(const VPowerQuality* recording, QObject* holder);
    void SetConfigurationWindow(TConfigurationWindow* window) { configuration_ = window; }
    // Shows the wizard, or, when it is open, fills it again as a fresh show would.
    void ShowWizard();

    const VPowerQuality* Recording() const { return recording_; }
    VReportFields Fields() const;
    bool IsBuilding() const { return job_ != nullptr; }
    // Asks a running build to stop; with `wait`, returns once its worker has ended.
    void CancelBuild(bool wait);
    QProgressDialog* ProgressDialog() const { return progress_; }

    // Seams for tests: the save dialog, the error box, the PDF viewer, the compiler settings.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetErrorReporter(std::function<void(const QString&)> reporter) { reportError_ = std::move(reporter); }
    void SetPdfOpener(std::function<void(const QString&)> opener) { openPdf_ = std::move(opener); }
    void SetCompileOptions(VCompileOptions options) { compileOptions_ = std::move(options); }

Q_SIGNALS:
    // A build started by Generate is over, whatever its end; `saved` is the PDF written, or
    // empty when there is none (failure, cancel).
    void BuildFinished(const QString& saved);

public Q_SLOTS:
    void buttonGenerateReportClick();
    void buttonUsersManagerClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    void FormShow();
    void LoadStores();
    void FillUsers();
    void ApplyRecordingFields();
    void ReleaseRecording();
    void WatchHolder(QObject* holder);
    void OnBuildFinished();
    QString SaveAndOpen(const QString& pdf, const QString& buildFolder);
    void ShowProgress();

    const VPowerQuality* recording_ = nullptr;
    QPointer<QObject> holder_;
    QList<QPointer<QObject>> watched_;
    QMetaObject::Connection holderConnection_;
    std::unique_ptr<VCompanyInformation> company_;
    std::unique_ptr<VUsersInformation> operators_;
    QPointer<TConfigurationWindow> configuration_;
    std::unique_ptr<Job> job_;
    std::optional<VCompileOptions> compileOptions_;

    FileChooser chooseFile_;
    std::function<void(const QString&)> reportError_;
    std::function<void(const QString&)> openPdf_;

    QWidget* content_ = nullptr;
    QComboBox* comboBoxStandard_ = nullptr;
    QLineEdit* editCompanyName_ = nullptr;
    QLineEdit* editMonitoringLocation_ = nullptr;
    QLineEdit* editSiteOperator_ = nullptr;
    QComboBox* comboBoxUsers_ = nullptr;
    QPushButton* buttonUsersManager_ = nullptr;
    QLineEdit* editAquisitionPeriod_ = nullptr;
    QComboBox* comboBoxDeviceType_ = nullptr;
    QLineEdit* editDeviceName_ = nullptr;
    QComboBox* comboBoxConnectionMode_ = nullptr;
    QComboBox* comboBoxCurrentClamp_ = nullptr;
    QLineEdit* editPtRatio_ = nullptr;
    QPushButton* buttonGenerateReport_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    QTimer* tick_ = nullptr;
};
