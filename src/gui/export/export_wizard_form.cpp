/*
 * A modeless export dialog keeps its check boxes, format buttons and selection grid in step with
 * whichever recording it is pointed at. SetRecording ties the wizard to the view that owns the
 * recording, and that view's destruction hides the wizard and clears every pointer into it. Each
 * show made by the program runs FormShow, which resets the boxes, the range and the status text.
 * ExportButtonClick asks for a file, builds a VExportJob from CurrentOptions, attaches the chart
 * and workbook writers and runs the job behind a progress dialog. It then shows the outcome or
 * reports the error. The file chooser and the error and notice reporters are std::function
 * members, so they can be swapped.
 */
#include "export_wizard_form.h"

#include "app/header_panel.h"
#include "charts/chart_manager.h"
#include "export_runner.h"
#include "model/errors.h"
#include "model/power_quality.h"
#include "selection_grid_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QSvgWidget>
#include <QTabWidget>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Shown by FormShow, at the start of each export and when a file-format button is clicked.
const QString kWarningText =
    QStringLiteral("Warning: Exporting may create multiple files. They will be saved inside a single folder.");

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Returns an empty string when the user cancels; ExportButtonClick then stops without exporting.
QString DefaultChosenFile(QWidget* parent, const QString& suggested)
{
    // The folder must exist and a replaced file is confirmed: the dialog's own checks.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export"), suggested);
}

} // namespace

TExportWizardForm::TExportWizardForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TExportWizardForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    setMinimumWidth(636);
    resize(640, 480);

    // Defaults for the replaceable seams; the setters in the header overwrite them.
    chooseFile_ = DefaultChosenFile;
    reportError_ = [this](const QString& message) { QMessageBox::critical(this, QStringLiteral("Export"), message); };
    reportNotices_ = [this](const QStringList& notices) {
        QMessageBox::information(this, QStringLiteral("Export"), notices.join(QLatin1Char('\n')));
    };

    QWidget* header = MakeHeaderPanel(this, QStringLiteral("Export Menu"), QStringLiteral(":/art/toolbar/export.svg"));

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    // Both pages are built before the connects below, which dereference the widget pointers the
    // builders assign.
    TabMenu_ = BuildSelectionPage();
    TabMeasurements_ = BuildMeasurementsPage();
    pages_->addTab(TabMenu_, QStringLiteral("Selection Menu"));
    pages_->addTab(TabMeasurements_, QStringLiteral("Measurements Selection"));

    // Bottom panel: status text and the Export button.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    StaticText1_ = new QLabel(bottom);
    StaticText1_->setObjectName(QStringLiteral("StaticText1"));
    QFont bold = StaticText1_->font();
    bold.setBold(true);
    StaticText1_->setFont(bold);
    StaticText1_->setWordWrap(true);
    StaticText1_->setVisible(false);
    ExportButton_ = new QPushButton(QStringLiteral("&Export"), bottom);
    ExportButton_->setObjectName(QStringLiteral("ExportButton"));
    ExportButton_->setMinimumWidth(96);
    ExportButton_->setDefault(true);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(10, 4, 10, 8);
    bottomLayout->addWidget(StaticText1_, 1);
    OpenFolderButton_ = new QPushButton(QStringLiteral("&Open Folder"), bottom);
    OpenFolderButton_->setObjectName(QStringLiteral("OpenFolderButton"));
    OpenFolderButton_->setVisible(false);
    // savedFolder_ is set by ShowSaved, and this button is only made visible there.
    connect(OpenFolderButton_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(savedFolder_)); });
    bottomLayout->addWidget(OpenFolderButton_, 0, Qt::AlignRight | Qt::AlignVCenter);
    bottomLayout->addSpacing(12);
    bottomLayout->addWidget(ExportButton_, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(header);
    layout->addWidget(rule);
    auto* middle = new QVBoxLayout();
    middle->setContentsMargins(10, 0, 10, 0);
    middle->addWidget(pages_, 1);
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);

    connect(ExportButton_, &QPushButton::clicked, this, &TExportWizardForm::ExportButtonClick);
    // The lambda passes the clicked button along, because RadioButtonFormatClick shows the status
    // only while that button is checked.
    for (QRadioButton* button : {RadioButtonXLS_, RadioButtonXLSX_, RadioButtonCSV_})
        connect(button, &QRadioButton::clicked, this, [this, button] { RadioButtonFormatClick(button); });
    connect(CheckBoxMeasurements_, &QCheckBox::clicked, this, &TExportWizardForm::CheckBoxMeasurementsClick);
    connect(CheckBoxTrends_, &QCheckBox::clicked, this, &TExportWizardForm::CheckBoxTrendsClick);
    connect(TrackBar_, &QSlider::valueChanged, this, &TExportWizardForm::TrackBarChange);
    connect(TrackBar_, &QSlider::sliderMoved, this, [this](int position) {
        // The position in a tip under the thumb while it is dragged.
        QToolTip::showText(TrackBar_->mapToGlobal(QPoint(TrackBar_->width() / 2, TrackBar_->height())),
                           QString::number(position), TrackBar_);
    });
    connect(LabeledEditMAX_, &QLineEdit::textEdited, this, &TExportWizardForm::LabeledEditMAXKeyUp);
    connect(LabeledEditMIN_, &QLineEdit::textEdited, this, &TExportWizardForm::LabeledEditMINKeyUp);

    UpdateTitle();
    // With no recording yet, this leaves every box unticked and disabled and the Export button
    // disabled.
    SetupCheckBoxes();
}

TExportWizardForm::~TExportWizardForm()
{
    // Stops the holder's destroyed signal from reaching ReleaseRecording on a wizard being torn
    // down.
    if (holderConnection_)
        disconnect(holderConnection_);
}

// Creates the Selection Menu page and assigns every member it holds. The page has no parent until
// addTab takes it. The selector group spans both columns of row 0, the file and image groups sit
// side by side in row 1, and row 2's stretch pushes everything up.
QWidget* TExportWizardForm::BuildSelectionPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("TabMenu"));

    auto* selector = new QGroupBox(QStringLiteral("Export Selector"), page);
    selector->setObjectName(QStringLiteral("GroupBoxExportSelector"));
    CheckBoxSummary_ = MakeCheckBox(selector, "CheckBoxSummary", QStringLiteral("Summary"));
    CheckBoxMeasurements_ = MakeCheckBox(selector, "CheckBoxMeasurements", QStringLiteral("Measurements"));
    CheckBoxParameters_ = MakeCheckBox(selector, "CheckBoxParameters", QStringLiteral("Parameters"));
    CheckBoxEvents_ = MakeCheckBox(selector, "CheckBoxEvents", QStringLiteral("Events"));
    CheckBoxScreen_ = MakeCheckBox(selector, "CheckBoxScreen", QStringLiteral("Screen (As .bmp only)"));
    CheckBoxTrends_ = MakeCheckBox(selector, "CheckBoxTrends", QStringLiteral("Trends (as selected in the Trends)"));
    // Kept for the chart kinds the Trends page may offer one day; never shown.
    CheckBoxHistograms_ = MakeCheckBox(selector, "CheckBoxHistograms", QStringLiteral("Histograms"));
    CheckBoxBars_ = MakeCheckBox(selector, "CheckBoxBars", QStringLiteral("Bars"));
    CheckBoxHistograms_->setVisible(false);
    CheckBoxBars_->setVisible(false);
    auto* selectorLayout = new QGridLayout(selector);
    selectorLayout->setHorizontalSpacing(24);
    // Summary, Measurements, Parameters, Events and Screen fill rows 0 to 4 of the first column;
    // Trends and the two hidden boxes take rows 0 to 2 of the second.
    int row = 0;
    for (QCheckBox* box : {CheckBoxSummary_, CheckBoxMeasurements_, CheckBoxParameters_, CheckBoxEvents_, CheckBoxScreen_})
        selectorLayout->addWidget(box, row++, 0);
    selectorLayout->addWidget(CheckBoxTrends_, 0, 1);
    selectorLayout->addWidget(CheckBoxHistograms_, 1, 1);
    selectorLayout->addWidget(CheckBoxBars_, 2, 1);
    selectorLayout->setColumnStretch(0, 1);
    selectorLayout->setColumnStretch(1, 1);

    auto* formats = new QGroupBox(QStringLiteral("File Format"), page);
    formats->setObjectName(QStringLiteral("GroupBoxFileFormat"));
    RadioButtonXLS_ = MakeRadio(formats, "RadioButtonXLS", QStringLiteral("XLS (one file)"));
    RadioButtonXLSX_ = MakeRadio(formats, "RadioButtonXLSX", QStringLiteral("XLSX (one file, for long recordings)"));
    RadioButtonCSV_ = MakeRadio(formats, "RadioButtonCSV", QStringLiteral("CSV (multiple files)"));
    // XLS is the default file format; the choice survives later shows because SetupCheckBoxes does
    // not touch the radio buttons.
    RadioButtonXLS_->setChecked(true);
    auto* formatsLayout = new QVBoxLayout(formats);
    formatsLayout->addWidget(RadioButtonXLS_);
    formatsLayout->addWidget(RadioButtonXLSX_);
    formatsLayout->addWidget(RadioButtonCSV_);
    formatsLayout->addStretch(1);

    auto* images = new QGroupBox(QStringLiteral("Image Format "), page);
    images->setObjectName(QStringLiteral("GroupBoxImageFormat"));
    RadioButtonBMP_ = MakeRadio(images, "RadioButtonBMP", QStringLiteral("BMP (raster image)"));
    RadioButtonEMF_ = MakeRadio(images, "RadioButtonEMF", QStringLiteral("EMF (vector image)"));
    checkBoxColorImages_ = MakeCheckBox(images, "checkBoxColorImages", QStringLiteral("Color Images"));
    RadioButtonEMF_->setChecked(true);
    auto* imagesLayout = new QVBoxLayout(images);
    imagesLayout->addWidget(RadioButtonBMP_);
    imagesLayout->addWidget(RadioButtonEMF_);
    imagesLayout->addWidget(checkBoxColorImages_);
    imagesLayout->addStretch(1);

    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(selector, 0, 0, 1, 2);
    layout->addWidget(formats, 1, 0);
    layout->addWidget(images, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

void TExportWizardForm::SetRecording(const VPowerQuality* recording, QObject* holder)
{
    // The old holder is cut loose first, so a previous view closing later cannot release this new
    // recording. With a null holder no new link is made.
    if (holderConnection_)
        disconnect(holderConnection_);
    recording_ = recording;
    if (holder)
        holderConnection_ = connect(holder, &QObject::destroyed, this, &TExportWizardForm::ReleaseRecording);
    range_.reset();
    // The old grid's cells point into the old recording; ResetSelection builds the new one.
    grid_ = VDrawGridController();
    // The widget gets the controller again, which scrolls it to the top-left and remeasures its
    // columns for the empty grid.
    strGridMeasurements_->SetController(&grid_);
}

void TExportWizardForm::SetChartManager(VPqaChartManager* manager)
{
    // Stored in a QPointer, so a deleted manager reads as null and HasCharts turns false.
    chartManager_ = manager;
}

void TExportWizardForm::SetDocumentName(const QString& name)
{
    documentName_ = name;
    UpdateTitle();
}

void TExportWizardForm::UpdateTitle()
{
    setWindowTitle(documentName_.isEmpty() ? QStringLiteral("Export Wizard")
                                           : QStringLiteral("Export Wizard - ") + documentName_);
}

void TExportWizardForm::ResetSelection()
{
    // Without a recording the grid becomes empty. In both cases the widget is pointed at it again,
    // which resets scrolling and remeasures.
    if (recording_)
        grid_.Build(*recording_);
    else
        grid_ = VDrawGridController();
    strGridMeasurements_->SetController(&grid_);
}

void TExportWizardForm::ReleaseRecording()
{
    // The view is going; nothing here may touch its recording or charts again.
    hide();
    recording_ = nullptr;
    chartManager_ = nullptr;
    range_.reset();
    ResetSelection();
    SetupCheckBoxes();
}

void TExportWizardForm::ShowWizard(bool bringForward)
{
    // show() on a visible window sends no show event, so FormShow is called directly to reset the
    // choices as a fresh show would.
    if (isVisible())
        FormShow();
    else
        show();
    if (bringForward) {
        raise();
        activateWindow();
    }
}

bool TExportWizardForm::ShowPage(const QString& caption)
{
    // The first tab with that caption wins, and only while it is visible; a hidden Measurements
    // tab gives false.
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption && pages_->isTabVisible(i)) {
            pages_->setCurrentIndex(i);
            return true;
        }
    return false;
}

void TExportWizardForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example un-minimising, and leave the
    // user's current choices alone.
    if (!event->spontaneous())
        FormShow();
}

void TExportWizardForm::FormShow()
{
    // The boxes go first, because they also decide whether the Measurements tab is visible before
    // the range is set up.
    SetupCheckBoxes();
    SetupRange();
    ShowStatus(kWarningText);
}

// Each box is enabled and ticked exactly when the recording offers that section, so earlier ticks
// are lost on every show. A recording without events, for example, leaves Events unticked and
// disabled. Trends also needs at least one chart.
void TExportWizardForm::SetupCheckBoxes()
{
    const VExportChoices available = recording_ ? VExportChoices::Available(*recording_) : VExportChoices();
    auto set = [](QCheckBox* box, bool on) {
        box->setEnabled(on);
        box->setChecked(on);
    };
    set(CheckBoxMeasurements_, available.measurements);
    // Trends means the charts drawn in the view; with none there is nothing to write.
    set(CheckBoxTrends_, available.trends && HasCharts());
    set(CheckBoxParameters_, available.parameters);
    set(CheckBoxSummary_, available.summary);
    set(CheckBoxScreen_, available.screen);
    set(CheckBoxEvents_, available.events);
    set(CheckBoxHistograms_, false);
    set(CheckBoxBars_, false);
    pages_->setTabVisible(pages_->indexOf(TabMeasurements_), available.measurements);
    // setChecked does not emit clicked, so the image options are brought into line with the Trends
    // box by hand.
    CheckBoxTrendsClick();
    ExportButton_->setEnabled(recording_ != nullptr);
}

void TExportWizardForm::ShowStatus(const QString& text)
{
    StaticText1_->setText(text);
    StaticText1_->setVisible(true);
    // A fresh status always hides Open Folder; only ShowSaved shows it again.
    OpenFolderButton_->setVisible(false);
}

bool TExportWizardForm::HasCharts() const
{
    return chartManager_ && chartManager_->ChartCount() > 0;
}

void TExportWizardForm::ShowSaved(const VExportResult& result)
{
    // Where the files went: the export folder, or the one file written beside the chosen name.
    const QString file = result.files.value(0);
    // The folder takes precedence over the first file. With neither, the success text is shown
    // unchanged.
    const QString where = !result.folder.isEmpty() ? QStringLiteral(" in the folder %1").arg(QDir::toNativeSeparators(result.folder))
                          : !file.isEmpty()        ? QStringLiteral(" as %1").arg(QDir::toNativeSeparators(file))
                                                   : QString();
    QString text = ExportSuccessText();
    if (!where.isEmpty())
        text = text.chopped(1) + where + QLatin1Char('.');
    ShowStatus(text);
    // With no folder this falls back to the directory of the first file. The button below stays
    // hidden when there is neither.
    savedFolder_ = !result.folder.isEmpty() ? result.folder : QFileInfo(file).absolutePath();
    OpenFolderButton_->setVisible(!file.isEmpty() || !result.folder.isEmpty());
}

QString TExportWizardForm::StatusText() const
{
    return StaticText1_->text();
}

bool TExportWizardForm::IsStatusVisible() const
{
    return !StaticText1_->isHidden();
}

bool TExportWizardForm::IsMeasurementsPageVisible() const
{
    return pages_->isTabVisible(pages_->indexOf(TabMeasurements_));
}

void TExportWizardForm::RadioButtonFormatClick(QRadioButton* button)
{
    StaticText1_->setText(kWarningText);
    // A click on a radio button leaves it checked, so this shows the warning again. Unlike
    // ShowStatus, it leaves the Open Folder button as it is.
    StaticText1_->setVisible(button->isChecked());
}

void TExportWizardForm::CheckBoxMeasurementsClick()
{
    // Unticking Measurements hides the Measurements Selection tab, and ticking it again brings the
    // tab back.
    pages_->setTabVisible(pages_->indexOf(TabMeasurements_), CheckBoxMeasurements_->isChecked());
}

void TExportWizardForm::CheckBoxTrendsClick()
{
    // The image format and colour choices only matter when trend charts are written.
    const bool on = CheckBoxTrends_->isChecked();
    RadioButtonBMP_->setEnabled(on);
    RadioButtonEMF_->setEnabled(on);
    checkBoxColorImages_->setEnabled(on);
}

VExportOptions TExportWizardForm::CurrentOptions(const QString& chosenFile) const
{
    VExportOptions options;
    options.chosenFile = chosenFile;
    // The buttons are checked in the order CSV, then XLSX, so XLS is chosen when neither of them
    // is checked.
    options.format = RadioButtonCSV_->isChecked()    ? VExportFormat::Csv
                     : RadioButtonXLSX_->isChecked() ? VExportFormat::Xlsx
                                                     : VExportFormat::Xls;
    options.sections.summary = CheckBoxSummary_->isChecked();
    options.sections.parameters = CheckBoxParameters_->isChecked();
    options.sections.events = CheckBoxEvents_->isChecked();
    options.sections.measurements = CheckBoxMeasurements_->isChecked();
    // The same chart test as SetupCheckBoxes, so a manager lost after the boxes were set turns
    // trends off. The hidden Histograms and Bars boxes are not read.
    options.trends = CheckBoxTrends_->isChecked() && HasCharts();
    options.screen = CheckBoxScreen_->isChecked();
    return options;
}

void TExportWizardForm::ExportButtonClick()
{
    if (!recording_)
        return;
    // The document's name without its last extension, with the chosen format's extension added.
    // For example, "site.pqd" with XLSX offers "site.xlsx". An empty name offers an empty
    // suggestion with no extension.
    QString suggested = QFileInfo(documentName_).completeBaseName();
    if (!suggested.isEmpty())
        suggested += RadioButtonCSV_->isChecked()    ? QStringLiteral(".csv")
                     : RadioButtonXLSX_->isChecked() ? QStringLiteral(".xlsx")
                                                     : QStringLiteral(".xls");
    const QString chosen = chooseFile_(this, suggested);
    if (chosen.isEmpty())
        return;

    const VExportOptions options = CurrentOptions(chosen);
    VExportJob job(*recording_, grid_, options);
    // The checks and writers below go by the job's effective options, not by the ones requested.
    const VExportOptions& effective = job.EffectiveOptions();
    const VExportSections& s = effective.sections;
    // CSV with nothing to write makes no folder and says nothing.
    if (effective.format == VExportFormat::Csv &&
        !(effective.trends || effective.screen || s.summary || s.parameters || s.events || s.measurements))
        return;
    // Colour and image format are read now; the writer keeps them for the whole run.
    if (effective.trends)
        job.SetChartImageWriter(GuiThreadChartImages(chartManager_, checkBoxColorImages_->isChecked(),
                                                     RadioButtonBMP_->isChecked() ? VChartImageFormat::Bitmap
                                                                                  : VChartImageFormat::Emf));
    if (workbookFactory_)
        job.SetWorkbookFactory(workbookFactory_);

    // A success text from an earlier export must not stand over this one.
    ShowStatus(kWarningText);
    VExportResult result;
    // VCancelled is caught first, so a cancel shows no error box and leaves the warning status up.
    try {
        result = RunExportWithProgress(this, job, QStringLiteral("Exporting %1 ...").arg(QFileInfo(chosen).fileName()));
    } catch (const VCancelled&) {
        return;
    } catch (const VError& error) {
        reportError_(error.Message());
        return;
    } catch (const std::exception& error) {
        reportError_(QString::fromLocal8Bit(error.what()));
        return;
    }
    // Notices from a successful run come after the status has been updated.
    ShowSaved(result);
    if (!result.notices.isEmpty())
        reportNotices_(result.notices);
}
