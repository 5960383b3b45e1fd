#pragma once

#include "export/export_job.h"
#include "export/export_range.h"
#include "export/selection_grid.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class VPqaChartManager;
class VSelectionGridWidget;

// The export wizard: what of the active recording to export, in which format and where. One
// instance lives for the whole run; each "Export" command re-targets it to the active view.
// The export itself is VExportJob's; this window only collects the choices and shows progress,
// errors and the outcome.
class TExportWizardForm : public QDialog {
    Q_OBJECT

public:
    explicit TExportWizardForm(QWidget* parent = nullptr);
    ~TExportWizardForm() override;

    // Set by the main window before showing, in this order. The recording and the manager are
    // not owned; `holder` is the object that owns the recording (the view): when it is destroyed
    // the wizard lets go of both and hides.
    void SetRecording(const VPowerQuality* recording, QObject* holder = nullptr);
    void SetChartManager(VPqaChartManager* manager);
    // The name the save dialog offers (the view's title); the window title shows it too.
    void SetDocumentName(const QString& name);
    // Rebuilds the selection grid for the recording, every series ticked.
    void ResetSelection();
    // Selects a page by its caption ("Selection Menu", "Measurements Selection"); false when
    // there is none such or it is hidden.
    bool ShowPage(const QString& caption);
    // Shows the wizard, or, when it is already open, sets it up again as a fresh show would;
    // `bringForward` raises and activates it.
    void ShowWizard(bool bringForward = true);

    const VPowerQuality* Recording() const { return recording_; }
    VDrawGridController& Selection() { return grid_; }
    VSelectionGridWidget* Grid() const { return strGridMeasurements_; }
    const VRangeSelection* Range() const { return range_ ? &*range_ : nullptr; }
    QString StatusText() const;
    bool IsStatusVisible() const;
    bool IsMeasurementsPageVisible() const;
    // Shown after a successful export; opens the folder the files went to.
    QPushButton* OpenFolderButton() const { return OpenFolderButton_; }
    QString SavedFolder() const { return savedFolder_; }

    // The options the boxes and buttons describe, for an export to `chosenFile`.
    VExportOptions CurrentOptions(const QString& chosenFile) const;

    // Seams for tests: the save dialog, the error and notice boxes, the workbook writer.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetErrorReporter(std::function<void(const QString&)> reporter) { reportError_ = std::move(reporter); }
    void SetNoticeReporter(std::function<void(const QStringList&)> reporter) { reportNotices_ = std::move(reporter); }
    void SetWorkbookFactory(VWorkbookFactory factory) { workbookFactory_ = std::move(factory); }

public Q_SLOTS:
    void ExportButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* BuildSelectionPage();
    QWidget* BuildMeasurementsPage();
    void FormShow();
    void SetupCheckBoxes();
    void SetupRange();
    void ShowStatus(const QString& text);
    void ShowSaved(const VExportResult& result);
    bool HasCharts() const;
    void ReleaseRecording();
    void UpdateTitle();

    void RadioButtonFormatClick(QRadioButton* button);
    void CheckBoxMeasurementsClick();
    void CheckBoxTrendsClick();
    void TrackBarChange(int position);
    void LabeledEditMAXKeyUp(const QString& text);
    void LabeledEditMINKeyUp(const QString& text);
    // Mirrors the range's start and thumb in the track bar and the MAX edit, repaints the grid.
    void ShowRange();

    const VPowerQuality* recording_ = nullptr;
    QMetaObject::Connection holderConnection_;
    QPointer<VPqaChartManager> chartManager_;
    QString documentName_;
    VDrawGridController grid_;
    std::optional<VRangeSelection> range_;

    FileChooser chooseFile_;
    std::function<void(const QString&)> reportError_;
    std::function<void(const QStringList&)> reportNotices_;
    VWorkbookFactory workbookFactory_;

    QTabWidget* pages_ = nullptr;
    QWidget* TabMenu_ = nullptr;
    QWidget* TabMeasurements_ = nullptr;
    QCheckBox* CheckBoxSummary_ = nullptr;
    QCheckBox* CheckBoxMeasurements_ = nullptr;
    QCheckBox* CheckBoxParameters_ = nullptr;
    QCheckBox* CheckBoxEvents_ = nullptr;
    QCheckBox* CheckBoxScreen_ = nullptr;
    QCheckBox* CheckBoxTrends_ = nullptr;
    QCheckBox* CheckBoxHistograms_ = nullptr;
    QCheckBox* CheckBoxBars_ = nullptr;
    QRadioButton* RadioButtonXLS_ = nullptr;
    QRadioButton* RadioButtonXLSX_ = nullptr;
    QRadioButton* RadioButtonCSV_ = nullptr;
    QRadioButton* RadioButtonBMP_ = nullptr;
    QRadioButton* RadioButtonEMF_ = nullptr;
    QCheckBox* checkBoxColorImages_ = nullptr;
    QWidget* Panel2_ = nullptr;
    QLabel* LabelTrack_ = nullptr;
    QLineEdit* LabeledEditMIN_ = nullptr;
    QLineEdit* LabeledEditMAX_ = nullptr;
    QSlider* TrackBar_ = nullptr;
    VSelectionGridWidget* strGridMeasurements_ = nullptr;
    QPushButton* ExportButton_ = nullptr;
    QLabel* StaticText1_ = nullptr;
    QPushButton* OpenFolderButton_ = nullptr;
    QString savedFolder_;
};
