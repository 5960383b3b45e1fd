/*
 * Drives the export wizard form and the main window's Export command. MakeRecording builds small
 * recordings in code, and the ExportWizard fixture swaps the wizard's file chooser, error and
 * notice reporters and workbook factory for lambdas that record into its members, so exports run
 * without dialogs into a temporary folder that Written() lists. Tests set boxes and radio buttons,
 * call ExportButtonClick and check the files, status text and errors. ExportCommand writes sample
 * recording files once per suite and checks that the window keeps a single wizard aimed at the
 * active recording view.
 */
#include "app/main_window.h"
#include "app/power_quality_form.h"
#include "charts/chart_manager.h"
#include "export/export_wizard_form.h"
#include "export/fake_workbook.h"
#include "export/selection_grid_widget.h"
#include "support/samples.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QProgressDialog>
#include <QApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>

namespace {

// Short names for the three statistics used in the series loops below.
constexpr VStatistic kAvg = VStatistic::Average, kMin = VStatistic::Minimum, kMax = VStatistic::Maximum;

// The defaults describe a binary recording with measurements, one parameter, one event and a
// screen image but no transient or harmonic rows; tests name only the fields they change, e.g.
// {.binary = false} for a CSV recording.
struct RecordingSpec {
    bool binary = true;
    bool measurements = true;
    bool parameters = true;
    bool events = true;
    int transients = 0;
    int harmonics = 0;
    // The harmonic range maximum follows the model: 50 for this default, 100 for the other model
    // in RangeModeOnShow.
    VAnalyzerModel model = VAnalyzerModel::RT4410;
};

// A small recording built in code: Voltage RMS on L1..L3 (MAX, AVG, MIN) and Frequency on System,
// plus the transient or harmonic rows asked for (averages on L1).
std::unique_ptr<VPowerQuality> MakeRecording(const RecordingSpec& spec)
{
    auto recording = std::make_unique<VPowerQuality>();
    recording->SystemInfo().SetPhaseCount(3);
    recording->SystemInfo().namingKind = 1;
    recording->SystemInfo().hasNeutral = true;
    recording->SetBinaryRecording(spec.binary);
    recording->SetModel(spec.model);
    // Every series gets the same four samples; rows differ only by id, phase and statistic.
    const std::vector<float> values = {229.5f, 230.0f, 231.25f, 230.5f};
    auto add = [&](int id, int phase, VStatistic statistic) {
        recording->AddStatisticSamples(id, phase, values.data(), int(values.size()), statistic);
    };
    if (spec.measurements) {
        // Nine series, three phases by three statistics, then one System average.
        for (int phase = 0; phase < 3; ++phase)
            for (VStatistic statistic : {kMax, kAvg, kMin})
                add(1, phase, statistic);
        add(18, 4, kAvg);
    }
    // Transient and harmonic rows take ids offset by their number from 1 and sit on phase 0 as
    // averages; the wizard labels transient t as "Transient Voltage t".
    for (int t = 1; t <= spec.transients; ++t)
        add(5000 + t, 0, kAvg);
    for (int h = 1; h <= spec.harmonics; ++h)
        add(15000 + h, 0, kAvg);
    if (spec.parameters)
        recording->AddDoubleParameter(68, 0, 220.5f);
    if (spec.events)
        recording->AddEvent(27, 0, QStringLiteral("2020/02/01 10:00:00"), QStringLiteral("0.04 s"), 0.0f);
    // The screen image is set only for binary recordings, matching the CSV case where Screen stays
    // disabled.
    if (spec.binary) {
        QImage screen(32, 24, QImage::Format_RGB32);
        screen.fill(QColor(20, 90, 160));
        recording->SetScreenBitmap(screen);
    }
    return recording;
}

// Finds a descendant by object name and records a failure naming it when absent; the pointer is
// returned either way.
template <typename T>
T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The wizard on a recording of its own, with every outside effect caught.
class ExportWizard : public ::testing::Test {
protected:
    // The fixture owns the recording so it outlives the wizard's pointer; recording_ is declared
    // before wizard_ and is therefore destroyed after it.
    void Open(std::unique_ptr<VPowerQuality> recording, VPqaChartManager* charts = nullptr)
    {
        recording_ = std::move(recording);
        Target(recording_.get(), charts);
    }
    // The same steps an Export command takes: recording, charts, document name, a fresh selection,
    // then show. The suggested file names derive from REC001.pqa.
    void Target(const VPowerQuality* recording, VPqaChartManager* charts = nullptr)
    {
        wizard_.SetRecording(recording);
        wizard_.SetChartManager(charts);
        wizard_.SetDocumentName(QStringLiteral("REC001.pqa"));
        wizard_.ResetSelection();
        wizard_.ShowWizard();
    }
    void SetUp() override
    {
        // Logs each suggested name and returns chosen_; an empty chosen_ acts as a cancelled
        // dialog.
        wizard_.SetFileChooser([this](QWidget*, const QString& suggested) {
            suggestions_ << suggested;
            return chosen_;
        });
        wizard_.SetErrorReporter([this](const QString& message) { errors_ << message; });
        wizard_.SetNoticeReporter([this](const QStringList& notices) { notices_ << notices; });
        // A fresh record per export; the failure switch stays as the test set it.
        wizard_.SetWorkbookFactory([this](VWorkbookFormat format) {
            // Each export starts from an empty FakeWorkbook in the shared object, but failSave
            // survives the reset so a test can make the next save fail.
            const bool failSave = workbook_->failSave;
            *workbook_ = FakeWorkbook();
            workbook_->failSave = failSave;
            return std::make_unique<FakeWorkbookWriter>(workbook_, format);
        });
    }
    QCheckBox* Box(const char* name) { return Child<QCheckBox>(&wizard_, name); }
    QRadioButton* Radio(const char* name) { return Child<QRadioButton>(&wizard_, name); }
    // Ticks exactly the named boxes among these six and unticks the rest; the histogram and bar
    // boxes are left as they are.
    void Tick(std::initializer_list<const char*> ticked)
    {
        for (const char* name : {"CheckBoxSummary", "CheckBoxMeasurements", "CheckBoxParameters", "CheckBoxEvents",
                                 "CheckBoxScreen", "CheckBoxTrends"})
            Box(name)->setChecked(std::find_if(ticked.begin(), ticked.end(), [name](const char* t) {
                                      return qstrcmp(t, name) == 0;
                                  }) != ticked.end());
    }
    // Files and folders under the temporary folder, relative to it, sorted.
    QStringList Written() const
    {
        QStringList found;
        QDir root(folder_.path());
        // Hidden entries count too, so stray temporary files would show. Subfolders are listed one
        // level deep as "folder/file", e.g. "N/N.xls".
        const QFileInfoList entries = root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            found << entry.fileName();
            if (entry.isDir())
                for (const QString& inner : QDir(entry.filePath()).entryList(QDir::Files | QDir::Hidden))
                    found << entry.fileName() + QLatin1Char('/') + inner;
        }
        found.sort();
        return found;
    }

    std::unique_ptr<VPowerQuality> recording_;
    TExportWizardForm wizard_;
    QTemporaryDir folder_;
    QString chosen_;
    QStringList suggestions_, errors_, notices_;
    // Shared with every FakeWorkbookWriter the factory makes, so a test can read what the last
    // export wrote.
    std::shared_ptr<FakeWorkbook> workbook_ = std::make_shared<FakeWorkbook>();
};

// CSV recordings lose Summary and Screen; a recording without measurements, parameters or events
// disables the matching box.
TEST_F(ExportWizard, CheckBoxesOnShowFollowWhatTheRecordingHas)
{
    struct Case {
        const char* name;
        RecordingSpec spec;
        bool summaryAndScreen, measurements, parameters, events;
    };
    const Case cases[] = {
        {"binary", {}, true, true, true, true},
        {"csv", {.binary = false}, false, true, true, true},
        {"no measurements", {.measurements = false}, true, false, true, true},
        {"no parameters, no events", {.parameters = false, .events = false}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(MakeRecording(c.spec));
        // Each box is ticked exactly when it is enabled.
        const std::pair<const char*, bool> expected[] = {
            {"CheckBoxSummary", c.summaryAndScreen}, {"CheckBoxScreen", c.summaryAndScreen},
            {"CheckBoxMeasurements", c.measurements}, {"CheckBoxTrends", false}, // no chart drawn
            {"CheckBoxParameters", c.parameters},     {"CheckBoxEvents", c.events},
            {"CheckBoxHistograms", false},            {"CheckBoxBars", false},
        };
        for (const auto& [name, on] : expected) {
            EXPECT_EQ(Box(name)->isEnabled(), on) << name;
            EXPECT_EQ(Box(name)->isChecked(), on) << name;
        }
        EXPECT_TRUE(Box("CheckBoxHistograms")->isHidden());
        EXPECT_TRUE(Box("CheckBoxBars")->isHidden());
        EXPECT_EQ(wizard_.IsMeasurementsPageVisible(), c.measurements);
        // The image choices stay disabled with Trends off, as unticking Trends does in
        // ChartImagesFromTheViewsTrends.
        for (const char* name : {"RadioButtonBMP", "RadioButtonEMF"})
            EXPECT_FALSE(Radio(name)->isEnabled()) << name;
        EXPECT_FALSE(Box("checkBoxColorImages")->isEnabled());
        EXPECT_TRUE(wizard_.IsStatusVisible());
        EXPECT_EQ(wizard_.StatusText(),
                  "Warning: Exporting may create multiple files. They will be saved inside a single folder.");
    }

    // Unticking Measurements hides the page.
    Box("CheckBoxMeasurements")->click();
    EXPECT_FALSE(wizard_.IsMeasurementsPageVisible());
    // A later Export command sets everything up again, even while the wizard is open.
    Target(recording_.get());
    EXPECT_TRUE(Box("CheckBoxMeasurements")->isChecked());
    EXPECT_TRUE(wizard_.IsMeasurementsPageVisible());
}

// The range panel appears only for transients or harmonics. For transients the maximum is the
// count of transient rows, 7; for harmonics it is the model's limit, 50 or 100, though only five
// harmonic rows exist. The thumb starts at the maximum and MIN at 0.
TEST_F(ExportWizard, RangeModeOnShow)
{
    struct Case {
        const char* name;
        RecordingSpec spec;
        bool visible;
        QString label;
        int maximum;
    };
    const Case cases[] = {
        {"plain", {}, false, {}, 0},
        {"transients", {.transients = 7}, true, "Transient Selection:", 7},
        {"RT4410 harmonics", {.harmonics = 5}, true, "Harmonic Selection:", 50},
        {"KLS8000 harmonics", {.harmonics = 5, .model = VAnalyzerModel::KLS8000}, true, "Harmonic Selection:", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(MakeRecording(c.spec));
        EXPECT_EQ(!Child<QWidget>(&wizard_, "Panel2")->isHidden(), c.visible);
        if (!c.visible)
            continue;
        EXPECT_EQ(Child<QLabel>(&wizard_, "LabelTrack")->text(), c.label);
        auto* track = Child<QSlider>(&wizard_, "TrackBar");
        EXPECT_EQ(track->maximum(), c.maximum);
        EXPECT_EQ(track->value(), c.maximum);
        EXPECT_EQ(Child<QLineEdit>(&wizard_, "LabeledEditMIN")->text(), "0");
        EXPECT_EQ(Child<QLineEdit>(&wizard_, "LabeledEditMAX")->text(), QString::number(c.maximum));
    }
}

TEST_F(ExportWizard, TransientRangeTicksTheRowsBetweenMinAndThumb)
{
    Open(MakeRecording({.transients = 6}));
    auto* track = Child<QSlider>(&wizard_, "TrackBar");
    auto* editMin = Child<QLineEdit>(&wizard_, "LabeledEditMIN");
    auto* editMax = Child<QLineEdit>(&wizard_, "LabeledEditMAX");
    // selectAll first so the typed keys replace the field's text instead of adding to it.
    editMin->selectAll();
    QTest::keyClicks(editMin, QStringLiteral("1"));
    track->setValue(3);
    EXPECT_EQ(editMax->text(), "3");

    const VDrawGridController& grid = wizard_.Selection();
    QStringList ticked, unticked;
    // Rows 0 and 1 are the phase and statistic headings, so measurement rows start at 2.
    for (int row = 2; row < grid.RowCount(); ++row) {
        const VCellType& name = grid.Cell(0, row);
        if (!VPqaTypes::IsTransient(name.MeasurementId()))
            continue;
        (name.IsTicked() ? ticked : unticked) << name.Text();
        // Transients sit on L1 only, columns 1 to 3, so a transient's name is ticked exactly when
        // one of those cells is.
        EXPECT_EQ(grid.Cell(1, row).IsTicked() || grid.Cell(2, row).IsTicked() || grid.Cell(3, row).IsTicked(),
                  name.IsTicked());
    }
    EXPECT_EQ(ticked.join(','), "Transient Voltage 1,Transient Voltage 2,Transient Voltage 3");
    // Six transients: three inside 1..3, three outside.
    EXPECT_EQ(unticked.size(), 3);
    // Rows outside the range kind are left alone.
    EXPECT_TRUE(grid.Cell(0, 2).IsTicked());

    // A MIN typed above MAX pulls the thumb up to it.
    editMin->selectAll();
    QTest::keyClicks(editMin, QStringLiteral("5"));
    EXPECT_EQ(track->value(), 5);
    EXPECT_EQ(editMax->text(), "5");
    // MAX typed: the thumb follows; past the maximum it stops there.
    editMax->selectAll();
    QTest::keyClicks(editMax, QStringLiteral("9"));
    EXPECT_EQ(track->value(), 6);
    EXPECT_EQ(editMax->text(), "6");

    // A MIN above the last transient would untick every row: it stops at the last, with a hint.
    editMin->selectAll();
    // With MAX already at 6, MIN 9 is clamped to 6, leaving only transient 6 ticked; the status
    // text names both numbers.
    QTest::keyClicks(editMin, QStringLiteral("9"));
    EXPECT_EQ(editMin->text(), "6");
    EXPECT_EQ(track->value(), 6);
    QStringList nowTicked;
    for (int row = 2; row < grid.RowCount(); ++row)
        if (VPqaTypes::IsTransient(grid.Cell(0, row).MeasurementId()) && grid.Cell(0, row).IsTicked())
            nowTicked << grid.Cell(0, row).Text();
    EXPECT_EQ(nowTicked.join(','), "Transient Voltage 6");
    EXPECT_EQ(wizard_.StatusText(), "MIN 9 is above the highest transient, 6: MIN is 6 instead.");
}

TEST_F(ExportWizard, GridClicksPaintingAndWheel)
{
    Open(MakeRecording({}));
    wizard_.ShowPage(QStringLiteral("Measurements Selection"));
    VSelectionGridWidget* grid = wizard_.Grid();
    grid->resize(700, 400);
    const VDrawGridController& model = wizard_.Selection();
    ASSERT_EQ(model.ColumnCount(), 1 + 3 * 3 + 3); // L1, L2, L3 and System with MAX, AVG, MIN each

    // A click on any column of a merged phase heading toggles the whole phase.
    const QRect heading = grid->CellRect(2, 0);
    EXPECT_EQ(heading, grid->CellRect(1, 0));
    EXPECT_EQ(heading.width(), grid->ColumnWidth(1) + grid->ColumnWidth(2) + grid->ColumnWidth(3));
    // A point in the heading row but inside column 2, to show the hit test says column 2 while the
    // click acts on the whole phase.
    const QPoint onColumn2(grid->CellRect(2, 1).center().x(), heading.center().y());
    EXPECT_EQ(grid->CellAt(onColumn2).col, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onColumn2);
    // L1's three columns end up unticked in the heading row and the first measurement row; L2's
    // column 4 keeps its tick, so the row's name cell turns mixed.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_TRUE(model.Cell(c, 0).IsUnticked()) << c;
        EXPECT_TRUE(model.Cell(c, 2).IsUnticked()) << c;
    }
    EXPECT_TRUE(model.Cell(4, 2).IsTicked());
    EXPECT_TRUE(model.Cell(0, 2).IsMixed());
    // A press on one position and a release on another is no click.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(4, 2).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(5, 2).center());
    EXPECT_TRUE(model.Cell(4, 2).IsTicked());

    // Even measurement rows are shaded, odd ones and the headings are not; every cell is outlined.
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        grid->PaintGrid(painter, image.rect());
    }
    const auto background = [&](int col, int row) {
        // Sampled two pixels inside the top-left corner to stay clear of the outline.
        const QRect rect = grid->CellRect(col, row);
        return image.pixelColor(rect.left() + 2, rect.top() + 2);
    };
    const QColor white = grid->palette().color(QPalette::Base);
    EXPECT_EQ(background(4, 2), VSelectionGridWidget::ShadeColour());
    EXPECT_EQ(background(4, 3), white);
    EXPECT_EQ(background(4, 1), white);
    EXPECT_EQ(background(4, 0), white);
    const QRect data = grid->CellRect(4, 2);
    // The rightmost pixel column of a data cell lies on its outline.
    EXPECT_EQ(image.pixelColor(data.right(), data.center().y()), VSelectionGridWidget::OutlineColour());
}

TEST_F(ExportWizard, WheelScrollsWholeRowsWithinTheGrid)
{
    // A thousand measurement rows: painting and scrolling must cope.
    Open(MakeRecording({.transients = 1000}));
    wizard_.ShowPage(QStringLiteral("Measurements Selection"));
    VSelectionGridWidget* grid = wizard_.Grid();
    grid->resize(500, 300);
    const int rows = wizard_.Selection().RowCount();
    ASSERT_GT(rows, 1000);
    ASSERT_GT(grid->VisibleRowCount(), 0);
    const auto wheel = [&](int delta, int times) {
        for (int i = 0; i < times; ++i) {
            // angleDelta is (0, delta); 120 is one standard notch and negative values scroll
            // toward later rows.
            QWheelEvent event(QPointF(50, 100), grid->viewport()->mapToGlobal(QPointF(50, 100)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(grid->viewport(), &event);
        }
    };
    // The top row starts at 2, the first row below the headings; three notches move it to 5.
    EXPECT_EQ(grid->TopRow(), 2);
    wheel(-120, 3);
    EXPECT_EQ(grid->TopRow(), 5);
    // Partial deltas accumulate: 3 × 40 = 120 makes one notch, so 5 becomes 6.
    wheel(-40, 3); // a fine wheel: three small steps make one row
    EXPECT_EQ(grid->TopRow(), 6);
    // More notches than rows clamp at the end, with the last row at the bottom: top row plus
    // visible rows equals the row count.
    wheel(-120, rows);
    EXPECT_EQ(grid->TopRow() + grid->VisibleRowCount(), rows);
    // The last row is in view and clickable.
    const QRect last = grid->CellRect(0, rows - 1);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.bottom(), grid->viewport()->height());
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    // Rendering while scrolled to the end exercises painting on the thousand-row grid.
    grid->viewport()->render(&image);
    // Scrolling back clamps at row 2, never into the headings.
    wheel(120, rows);
    EXPECT_EQ(grid->TopRow(), 2);
    // The wheel anywhere on the form scrolls the grid too.
    QWheelEvent onForm(QPointF(5, 5), wizard_.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the form at (5, 5), outside the grid, it still moves the grid's top row from 2 to 3.
    QCoreApplication::sendEvent(&wizard_, &onForm);
    EXPECT_EQ(grid->TopRow(), 3);
}

// The chooser returns N.xls in every case; a lone workbook lands as N.xls, while anything more
// goes into a folder N with N.xls and files named "N - part".
TEST_F(ExportWizard, WhereTheFilesLand)
{
    struct Case {
        const char* name;
        const char* format;
        std::initializer_list<const char*> ticked;
        QStringList files;
        bool success;
    };
    // A screen image or several CSV sections need the folder; with nothing ticked there is no
    // file, no error and no success.
    const Case cases[] = {
        {"XLS without images or screen", "RadioButtonXLS",
         {"CheckBoxSummary", "CheckBoxMeasurements", "CheckBoxParameters", "CheckBoxEvents"}, {"N.xls"}, true},
        {"XLS with the screen", "RadioButtonXLS", {"CheckBoxEvents", "CheckBoxScreen"},
         {"N", "N/N - Screen.bmp", "N/N.xls"}, true},
        // No chart drawn: Trends asks for nothing, so no folder either.
        {"XLS with Trends but no chart drawn", "RadioButtonXLS", {"CheckBoxParameters", "CheckBoxTrends"}, {"N.xls"}, true},
        {"CSV with only the screen", "RadioButtonCSV", {"CheckBoxScreen"}, {"N", "N/N - Screen.bmp"}, true},
        {"CSV sections", "RadioButtonCSV", {"CheckBoxParameters", "CheckBoxEvents"},
         {"N", "N/N - Events.csv", "N/N - Parameters.csv"}, true},
        {"CSV with nothing ticked", "RadioButtonCSV", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and a freshly opened wizard.
        ASSERT_TRUE(QDir(folder_.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder_.path()));
        Open(MakeRecording({}));
        Radio(c.format)->click();
        Tick(c.ticked);
        chosen_ = folder_.filePath(QStringLiteral("N.xls"));
        wizard_.ExportButtonClick();
        EXPECT_EQ(Written(), c.files);
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
        EXPECT_EQ(wizard_.StatusText().startsWith("Saved successfully"), c.success) << wizard_.StatusText().toStdString();
        EXPECT_EQ(wizard_.OpenFolderButton()->isVisible(), c.success);
        if (!c.success)
            continue;
        // The text names the folder, or the one file when there is no folder.
        const bool inFolder = c.files.contains("N");
        // E.g. the CSV sections case expects " in the folder " plus the native path of N, the
        // first case " as " plus the path of N.xls.
        const QString where = inFolder ? QStringLiteral(" in the folder ") + QDir::toNativeSeparators(folder_.filePath("N"))
                                       : QStringLiteral(" as ") + QDir::toNativeSeparators(folder_.filePath("N.xls"));
        EXPECT_EQ(wizard_.StatusText(), QStringLiteral("Saved successfully") + where + QLatin1Char('.'));
        EXPECT_EQ(QDir(wizard_.SavedFolder()), QDir(inFolder ? folder_.filePath("N") : folder_.path()));
    }
    // Suggestion 0 comes from the first XLS case and 3 from the first CSV case, so the suggested
    // extension follows the format.
    EXPECT_EQ(suggestions_.value(0), "REC001.xls");
    EXPECT_EQ(suggestions_.value(3), "REC001.csv");
}

// An empty factory makes the wizard use its real writers; xlrd then opens the XLS file and lists
// its sheet names.
TEST_F(ExportWizard, RealWorkbooksFromTheWizard)
{
    wizard_.SetWorkbookFactory({});
    Open(MakeRecording({}));
    Tick({"CheckBoxSummary", "CheckBoxMeasurements", "CheckBoxParameters", "CheckBoxEvents"});
    chosen_ = folder_.filePath(QStringLiteral("N.xls"));
    wizard_.ExportButtonClick();
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(wizard_.StatusText().startsWith("Saved successfully"));
    QProcess xlrd;
    xlrd.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, xlrd; print('|'.join(xlrd.open_workbook(sys.argv[1]).sheet_names()))"),
                folder_.filePath(QStringLiteral("N.xls"))});
    ASSERT_TRUE(xlrd.waitForFinished(60000));
    EXPECT_EQ(xlrd.exitCode(), 0) << xlrd.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(xlrd.readAllStandardOutput()).trimmed(), "Summary|Parameters|Events|Measurements 1");

    Radio("RadioButtonXLSX")->click();
    // The chooser still returns .xls, yet with XLSX chosen the file is saved as X.xlsx; a ZIP
    // package begins with "PK".
    chosen_ = folder_.filePath(QStringLiteral("X.xls"));
    wizard_.ExportButtonClick();
    QFile xlsx(folder_.filePath(QStringLiteral("X.xlsx")));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    EXPECT_EQ(xlsx.read(2), "PK");
    EXPECT_EQ(Written(), QStringList({"N.xls", "X.xlsx"}));
}

// An empty name from the chooser counts as a cancel: the chooser is asked once, nothing is written
// and no success is shown.
TEST_F(ExportWizard, CancelledDialogExportsNothing)
{
    Open(MakeRecording({}));
    chosen_.clear();
    wizard_.ExportButtonClick();
    EXPECT_EQ(suggestions_.size(), 1);
    EXPECT_TRUE(Written().isEmpty());
    EXPECT_FALSE(wizard_.StatusText().startsWith("Saved successfully"));
}

// A real view with a Voltage RMS chart drawn, so Trends is offered; each chart becomes one image
// in the N folder, EMF by default and BMP once chosen.
TEST_F(ExportWizard, ChartImagesFromTheViewsTrends)
{
    TPowerQualityForm view;
    view.SetPowerQuality(MakeRecording({}));
    view.FillView();
    ASSERT_TRUE(view.CheckMeasurement(QStringLiteral("Voltage RMS")));
    ASSERT_GT(view.ChartManager()->ChartCount(), 0);
    wizard_.SetRecording(view.GetPowerQuality(), &view);
    wizard_.SetChartManager(view.ChartManager());
    wizard_.ResetSelection();
    wizard_.ShowWizard();
    // With charts drawn Trends is offered and ticked; unticking it disables the image choices.
    EXPECT_TRUE(Box("CheckBoxTrends")->isEnabled());
    EXPECT_TRUE(Box("CheckBoxTrends")->isChecked());
    EXPECT_TRUE(Radio("RadioButtonBMP")->isEnabled());
    Box("CheckBoxTrends")->click();
    EXPECT_FALSE(Radio("RadioButtonBMP")->isEnabled());
    EXPECT_FALSE(Box("checkBoxColorImages")->isEnabled());
    Box("CheckBoxTrends")->click();
    Tick({"CheckBoxMeasurements", "CheckBoxTrends"});
    chosen_ = folder_.filePath(QStringLiteral("N.xls"));
    wizard_.ExportButtonClick();

    const QStringList written = Written();
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(written.contains("N/N.xls")) << written.join(',').toStdString();
    const QStringList images = written.filter(QRegularExpression(QStringLiteral("^N/N - .+\\.emf$")));
    // One non-empty image per chart the view's chart manager holds.
    EXPECT_EQ(images.size(), view.ChartManager()->ChartCount()) << written.join(',').toStdString();
    for (const QString& image : images)
        EXPECT_GT(QFileInfo(folder_.filePath(image)).size(), 0) << image.toStdString();
    EXPECT_TRUE(wizard_.StatusText().startsWith("Saved successfully"));

    // BMP images in grey.
    Radio("RadioButtonBMP")->click();
    chosen_ = folder_.filePath(QStringLiteral("B.xls"));
    wizard_.ExportButtonClick();
    EXPECT_EQ(Written().filter(QRegularExpression(QStringLiteral("^B/B - .+\\.bmp$"))).size(),
              view.ChartManager()->ChartCount());
}

// A first successful export shows the success text, so each failing case afterwards must report
// exactly one non-empty error and not show success.
TEST_F(ExportWizard, FailedExportShowsTheErrorAndNoSuccess)
{
    Open(MakeRecording({}));
    Tick({"CheckBoxParameters"});
    chosen_ = folder_.filePath(QStringLiteral("N.xls"));
    wizard_.ExportButtonClick();
    ASSERT_TRUE(wizard_.StatusText().startsWith("Saved successfully"));

    struct Case {
        const char* name;
        QString chosen;
        bool failSave;
    };
    const Case cases[] = {
        {"folder missing", folder_.filePath(QStringLiteral("missing/N.xls")), false},
        {"workbook write fails", folder_.filePath(QStringLiteral("M.xls")), true},
        {"a folder where the workbook belongs", folder_.filePath(QStringLiteral("D.xls")), false},
    };
    // A directory named D.xls takes the workbook's path for the third case.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("D.xls")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        // The factory keeps failSave across its reset, so only this case's save fails.
        workbook_->failSave = c.failSave;
        chosen_ = c.chosen;
        wizard_.ExportButtonClick();
        ASSERT_EQ(errors_.size(), 1);
        EXPECT_FALSE(errors_[0].isEmpty());
        EXPECT_FALSE(wizard_.StatusText().startsWith("Saved successfully"));
    }
    // Failed exports leave nothing: only the blocking folder and the first workbook remain.
    EXPECT_EQ(Written(), QStringList({"D.xls", "N.xls"}));
}

TEST_F(ExportWizard, CancelInTheProgressDialogLeavesNothing)
{
    Open(MakeRecording({}));
    Tick({"CheckBoxParameters", "CheckBoxScreen"});
    chosen_ = folder_.filePath(QStringLiteral("N.xls"));
    // The workbook waits until the user has pressed Cancel, so the press lands mid-export.
    std::promise<void> pressed;
    std::shared_future<void> gate = pressed.get_future().share();
    wizard_.SetWorkbookFactory([gate](VWorkbookFormat format) {
        gate.wait();
        return std::make_unique<FakeWorkbookWriter>(std::make_shared<FakeWorkbook>(), format);
    });
    bool sawDialog = false, stillLocked = false;
    // A zero-delay timer runs the first time events are processed during ExportButtonClick; by
    // then the checks expect the progress dialog to be visible and modal.
    QTimer::singleShot(0, &wizard_, [&] {
        if (auto* progress = wizard_.findChild<QProgressDialog*>()) {
            sawDialog = progress->isVisible() && progress->isModal();
            QTest::keyClick(progress, Qt::Key_Escape);
            // Until the worker has stopped, the view it reads must stay out of the user's reach.
            stillLocked = QApplication::activeModalWidget() == progress;
        }
        pressed.set_value();
    });
    wizard_.ExportButtonClick();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(stillLocked);
    // After a cancel no partial file remains and no error is reported.
    EXPECT_TRUE(Written().isEmpty()) << Written().join(',').toStdString();
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_FALSE(wizard_.StatusText().startsWith("Saved successfully"));
}

// The main window's Export command: one wizard, re-targeted to the active view each time.
class ExportCommand : public ::testing::Test {
protected:
    // Sample recordings are written once per suite into one temporary folder; both statics are
    // created here and deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir();
        samples_ = new QStringList(WriteRt4410Samples(folder_->path()));
    }
    static void TearDownTestSuite()
    {
        delete samples_;
        delete folder_;
    }
    QString Sample(const char* name) const { return QDir(folder_->path()).filePath(QString::fromLatin1(name)); }

    static QTemporaryDir* folder_;
    static QStringList* samples_;
};
QTemporaryDir* ExportCommand::folder_ = nullptr;
QStringList* ExportCommand::samples_ = nullptr;

// The window owns one wizard; opening two recordings makes the second active. The transient sample
// gives the Transient range mode, the other none.
TEST_F(ExportCommand, RetargetsTheOneWizardAndLetsGoOfAClosedView)
{
    TMainWindow window;
    window.show();
    TExportWizardForm* wizard = window.ExportWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->isVisible());

    TPowerQualityForm* first = window.OpenRecordingFile(Sample("rt4410_transients.pqa"));
    TPowerQualityForm* second = window.OpenRecordingFile(Sample("rt4410_volt_amp_hertz.pqa"));
    ASSERT_TRUE(first && second);
    window.toolButtonExportClick();
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->isModal());
    EXPECT_EQ(wizard->Recording(), second->GetPowerQuality());
    ASSERT_NE(wizard->Range(), nullptr);
    EXPECT_EQ(wizard->Range()->Mode(), VRangeMode::None);
    EXPECT_TRUE(wizard->windowTitle().contains("rt4410_volt_amp_hertz.pqa"));

    // Activating the first view and exporting again reuses the same wizard, now with the first
    // recording's rows plus the two heading rows.
    window.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    ASSERT_EQ(window.ActiveRecordingView(), first);
    window.toolButtonExportClick();
    EXPECT_EQ(window.findChildren<TExportWizardForm*>().size(), 1);
    EXPECT_EQ(wizard->Recording(), first->GetPowerQuality());
    ASSERT_NE(wizard->Range(), nullptr);
    EXPECT_EQ(wizard->Range()->Mode(), VRangeMode::Transient);
    EXPECT_EQ(wizard->Selection().RowCount(), first->GetPowerQuality()->MeasurementCount() + 2);

    // Closing the view moves the open wizard to the view that becomes active; closing the last
    // lets it go of its recording rather than keep a dangling one.
    delete first->parentWidget();
    EXPECT_EQ(wizard->Recording(), second->GetPowerQuality());
    EXPECT_TRUE(wizard->isVisible());
    delete second->parentWidget();
    EXPECT_EQ(wizard->Recording(), nullptr);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->Selection().RowCount(), 0);
}

// While the wizard is visible, activating another recording view retargets it without a new Export
// command.
TEST_F(ExportCommand, AnOpenWizardFollowsTheActiveRecording)
{
    TMainWindow window;
    window.show();
    TExportWizardForm* wizard = window.ExportWizard();
    TPowerQualityForm* first = window.OpenRecordingFile(Sample("rt4410_transients.pqa"));
    TPowerQualityForm* second = window.OpenRecordingFile(Sample("rt4410_volt_amp_hertz.pqa"));
    ASSERT_TRUE(first && second);
    window.toolButtonExportClick();
    ASSERT_EQ(wizard->Recording(), second->GetPowerQuality());

    window.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    EXPECT_EQ(wizard->Recording(), first->GetPowerQuality());
    EXPECT_TRUE(wizard->windowTitle().contains("rt4410_transients.pqa"));
    ASSERT_NE(wizard->Range(), nullptr);
    EXPECT_EQ(wizard->Range()->Mode(), VRangeMode::Transient);
    EXPECT_EQ(wizard->Selection().RowCount(), first->GetPowerQuality()->MeasurementCount() + 2);

    // A child that is no recording leaves the wizard where it is.
    window.toolButtonLocateDevicesClick();
    EXPECT_EQ(wizard->Recording(), first->GetPowerQuality());
    // A hidden wizard is set up by the next Export command, not by switching views.
    wizard->hide();
    window.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    EXPECT_EQ(wizard->Recording(), first->GetPowerQuality());
}

} // namespace
