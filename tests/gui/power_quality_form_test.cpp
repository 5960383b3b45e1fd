/*
 * Exercises TPowerQualityForm by building small VPowerQuality recordings from a RecordingSpec,
 * giving each to a form with SetPowerQuality and then calling FillView, the order every test here
 * follows before inspecting widgets. MakeRecording turns the spec's flags into phase series,
 * optional maximum and minimum series, parameters, events and time labels. Each test changes one
 * or two flags against the defaults and checks the resulting pages, grid headers, cells, filter
 * boxes and filter mask. ExpectModelConsistent turns Qt's model-tester warnings into a failure,
 * and the layout test clears VGuiSettings on both sides because forms keep the trends layout
 * there.
 */
#include "app/collapsible_panel.h"
#include "app/frozen_table_view.h"
#include "app/gui_settings.h"
#include "app/power_quality_form.h"
#include "charts/chart_manager.h"
#include "charts/pqa_chart.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs Qt's model checks over `model`; every fault they find fails the test.
QStringList modelFaults;
// Keeps only messages logged under the "qt.modeltest" category; while it is installed, every other
// message is dropped rather than forwarded to the previous handler.
void CollectModelFaults(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category pointer can be null, so it is checked before being wrapped in a QByteArray.
    if (context.category && QByteArray(context.category) == "qt.modeltest")
        modelFaults << message;
}

void ExpectModelConsistent(QAbstractItemModel* model)
{
    modelFaults.clear();
    // The previous handler is kept so the test runner's normal logging comes back after the check.
    const QtMessageHandler previous = qInstallMessageHandler(CollectModelFaults);
    {
        // Warning mode makes the tester report faults through the message log instead of aborting.
        // The inner block destroys the tester before the handler is restored, so faults are only
        // gathered while CollectModelFaults is listening.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    qInstallMessageHandler(previous);
    // All collected faults are joined one per line into the failure message.
    EXPECT_TRUE(modelFaults.isEmpty()) << modelFaults.join(QLatin1Char('\n')).toStdString();
}

// Four samples per series, the last one zero; statistic series below reuse only the first three or
// two of them.
const float kSamples[] = {220.5f, 221.0f, 219.75f, 0.0f};

// The defaults describe a binary three-phase recording with neutral, naming kind 1, parameters and
// events, no maximum or minimum series, no time labels and a clamp value of 100; tests copy this
// and flip individual fields.
struct RecordingSpec {
    bool binary = true;
    int phases = 3;
    bool neutral = true;
    int namingKind = 1;
    bool maxima = false;
    bool minima = false;
    bool parameters = true;
    bool events = true;
    bool timeLabels = false;
    double clamp = 100.0;
};

std::unique_ptr<VPowerQuality> MakeRecording(const RecordingSpec& spec)
{
    auto recording = std::make_unique<VPowerQuality>();
    VSystemInfo& info = recording->SystemInfo();
    info.SetPhaseCount(spec.phases);
    info.hasNeutral = spec.neutral;
    info.namingKind = spec.namingKind;
    // Wiring follows the neutral flag: 0 with a neutral, 1 without.
    info.wiring = spec.neutral ? 0 : 1;
    info.currentClamp = spec.clamp;
    info.nominalVoltage = 220;
    info.nominalFrequency = 60;
    info.dataType = QStringLiteral("Volt & Ampere & Hertz");
    recording->SetBinaryRecording(spec.binary);
    // Each phase gets a four-sample series under id 1, a three-sample maximum series if maxima is
    // set, and a two-sample minimum series if minima is set. The statistic series are therefore
    // shorter than the averages, which the measurement test relies on.
    for (int phase = 0; phase < spec.phases; ++phase) {
        recording->AddSamples(1, phase, kSamples, 4);
        if (spec.maxima)
            recording->AddStatisticSamples(1, phase, kSamples, 3, VStatistic::Maximum);
        if (spec.minima)
            recording->AddStatisticSamples(1, phase, kSamples, 2, VStatistic::Minimum);
    }
    // The id 5 series at index 3 exists only when the spec has a neutral; the id 18 series at
    // index 4 is added in every case.
    if (spec.neutral)
        recording->AddSamples(5, 3, kSamples, 4);
    recording->AddSamples(18, 4, kSamples, 4);
    if (spec.parameters) {
        // Parameters are added at indices 0, 2, 4 and 3, none at 1; the parameter test expects
        // four value columns, and only three once the neutral is removed.
        recording->AddDoubleParameter(68, 0, 220.5f);
        recording->AddDoubleParameter(68, 2, 219.5f);
        recording->AddDoubleParameter(70, 4, 60.0f);
        recording->AddDoubleParameter(68, 3, 1.0f);
    }
    if (spec.events) {
        // The first event has a maximum value of 0 and the second 231.4567; the event test expects
        // the first cell empty and the second shown as "231.457".
        recording->AddEvent(27, 0, QStringLiteral("01/02/2020 10:00:00"), QStringLiteral("0.04 s"), 0.0f);
        recording->AddEvent(26, 1, QStringLiteral("01/02/2020 11:00:00"), QStringLiteral("10 min"), 231.4567f);
    }
    // With time labels, each of the four samples gets a label, from "2020/01/01 00:00:00" to
    // "2020/01/01 00:03:00".
    if (spec.timeLabels)
        for (int i = 0; i < 4; ++i)
            recording->TimeLabels().Append(QStringLiteral("2020/01/01 00:0%1:00").arg(i));
    return recording;
}

class RecordingView : public ::testing::Test {
protected:
    // The C locale fixes the decimal separator, so texts such as "231.457" compare the same on any
    // machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // Loads the recording and fills the view without showing the form; tests that need geometry
    // call show() themselves.
    std::unique_ptr<TPowerQualityForm> Show(const RecordingSpec& spec)
    {
        auto form = std::make_unique<TPowerQualityForm>();
        form->SetPowerQuality(MakeRecording(spec));
        form->FillView();
        return form;
    }
    // Returns the horizontal header texts of every column, left to right.
    static QStringList Headers(QTableView* view)
    {
        QStringList headers;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            headers << view->model()->headerData(c, Qt::Horizontal).toString();
        return headers;
    }
};

TEST_F(RecordingView, PagesShownByContent)
{
    struct Case {
        const char* name;
        RecordingSpec spec;
        bool summary, parameters, events, measurements, trends;
    };
    // A non-binary recording with time labels and no parameters or events; the case table expects
    // it to hide the summary page as well.
    RecordingSpec csv;
    csv.binary = false;
    csv.parameters = false;
    csv.events = false;
    csv.timeLabels = true;
    RecordingSpec bare;
    bare.parameters = false;
    bare.events = false;
    const Case cases[] = {
        {"full_pqa", RecordingSpec{}, true, true, true, true, true},
        {"csv", csv, false, false, false, true, true},
        {"no_parameters_or_events", bare, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        auto form = Show(c.spec);
        EXPECT_EQ(form->IsPageVisible(TPowerQualityForm::kSummary), c.summary) << c.name;
        EXPECT_EQ(form->IsPageVisible(TPowerQualityForm::kParameters), c.parameters) << c.name;
        EXPECT_EQ(form->IsPageVisible(TPowerQualityForm::kEvents), c.events) << c.name;
        EXPECT_EQ(form->IsPageVisible(TPowerQualityForm::kMeasurements), c.measurements) << c.name;
        EXPECT_EQ(form->IsPageVisible(TPowerQualityForm::kTrends), c.trends) << c.name;
    }
    // A recording with nothing added must hide all five pages.
    auto empty = std::make_unique<TPowerQualityForm>();
    empty->SetPowerQuality(std::make_unique<VPowerQuality>());
    empty->FillView();
    // Walks the pages by casting 0 to 4 to Page, so this relies on those values covering the five
    // pages.
    for (int page = 0; page < 5; ++page)
        EXPECT_FALSE(empty->IsPageVisible(TPowerQualityForm::Page(page))) << page;
}

TEST_F(RecordingView, ParameterColumnsAndEventCells)
{
    auto form = Show(RecordingSpec{});
    EXPECT_EQ(Headers(form->ParameterGrid()), (QStringList{"Parameter", "System", "N", "L1", "L3"}));
    QAbstractItemModel* events = form->EventGrid()->model();
    EXPECT_EQ(Headers(form->EventGrid()), (QStringList{"Event", "Phase", "Maximum Value", "Duration", "Date"}));
    // A maximum value of 0 is expected to leave the cell empty rather than print "0".
    EXPECT_EQ(events->index(0, 2).data().toString(), QString());
    EXPECT_EQ(events->index(1, 2).data().toString(), QStringLiteral("231.457"));
    EXPECT_EQ(events->index(1, 3).data().toString(), QString()) << "no duration for flicker";

    // Same recording without a neutral: the "N" column must disappear while the phase columns
    // stay.
    RecordingSpec noNeutral;
    noNeutral.neutral = false;
    auto second = Show(noNeutral);
    const QStringList expected{"Parameter", "System", "L1", "L3"};
    EXPECT_EQ(Headers(second->ParameterGrid()), expected) << "neutral values need a neutral wiring";
}

TEST_F(RecordingView, MeasurementHeadersAndTimeColumn)
{
    auto averages = Show(RecordingSpec{});
    const QStringList plain = Headers(averages->MeasurementGrid());
    // A binary recording without time labels starts its measurement grid with an "index" column.
    EXPECT_EQ(plain.first(), QStringLiteral("index"));
    EXPECT_EQ(plain.at(1), QStringLiteral("Voltage RMS L1 (Vrms)"));

    RecordingSpec mixed;
    mixed.maxima = true;
    mixed.timeLabels = true;
    mixed.binary = false;
    auto form = Show(mixed);
    const QStringList headers = Headers(form->MeasurementGrid());
    // With maxima present, the default grouping by statistic lists all MAX columns before the AVG
    // columns, one per phase in L1, L2, L3 order.
    EXPECT_EQ(headers.mid(0, 7), (QStringList{"Time", "Voltage RMS L1 MAX (Vrms)", "Voltage RMS L2 MAX (Vrms)",
                                              "Voltage RMS L3 MAX (Vrms)", "Voltage RMS L1 AVG (Vrms)",
                                              "Voltage RMS L2 AVG (Vrms)", "Voltage RMS L3 AVG (Vrms)"}));
    QAbstractItemModel* model = form->MeasurementGrid()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("2020/01/01 00:00:00"));
    // Row 3 is the fourth sample; the maximum series stops after three samples, so that cell is
    // empty while the average columns still have values.
    EXPECT_EQ(model->index(3, 1).data().toString(), QString()) << "maximum series has 3 samples";
    ExpectModelConsistent(model);
}

TEST_F(RecordingView, FilterStatesCaptionsAndMask)
{
    struct Case {
        const char* name;
        RecordingSpec spec;
        bool averageEnabled;
        bool groupByEnabled;
        int mask;
        const char* firstCaption;
    };
    // No neutral and naming kind 2; the first phase box is expected to read "L12" and the mask
    // drops kFilterNeutral.
    RecordingSpec delta;
    delta.neutral = false;
    delta.namingKind = 2;
    RecordingSpec withMaxima;
    withMaxima.maxima = true;
    withMaxima.minima = true;
    const Case cases[] = {
        {"averages_only", RecordingSpec{}, false, false,
         kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral | kFilterAverage | kFilterTrends | kFilterGroupByStatistic, "L1"},
        {"delta_naming", delta, false, false,
         kFilterL1 | kFilterL2 | kFilterL3 | kFilterAverage | kFilterTrends | kFilterGroupByStatistic, "L12"},
        {"all_statistics", withMaxima, true, true,
         kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral | kFilterAverage | kFilterMaximum | kFilterMinimum |
             kFilterTrends | kFilterGroupByStatistic,
         "L1"},
    };
    for (const Case& c : cases) {
        auto form = Show(c.spec);
        // The average box is always checked, but it is enabled only when maximum or minimum series
        // give something else to choose.
        EXPECT_TRUE(form->FilterBox(kFilterAverage)->isChecked()) << c.name;
        EXPECT_EQ(form->FilterBox(kFilterAverage)->isEnabled(), c.averageEnabled) << c.name;
        EXPECT_TRUE(form->FilterBox(kFilterTrends)->isChecked()) << c.name;
        EXPECT_FALSE(form->FilterBox(kFilterTrends)->isEnabled()) << "no other chart kind to choose";
        // The group-by choice sits in a parent widget that is enabled only when there is more than
        // one statistic to group.
        EXPECT_EQ(form->GroupByStatistic()->parentWidget()->isEnabled(), c.groupByEnabled) << c.name;
        EXPECT_EQ(form->GetFilterMask(), c.mask) << c.name;
        EXPECT_EQ(form->FilterBox(kFilterL1)->text(), QString::fromLatin1(c.firstCaption)) << c.name;
    }
    auto form = Show(RecordingSpec{});
    // A real click toggles L2 off, so its bit leaves the mask.
    form->FilterBox(kFilterL2)->click();
    EXPECT_FALSE(form->GetFilterMask() & kFilterL2);
    // Disabling the box first and then checking it programmatically shows that the mask ignores a
    // box disabled on its own, whatever its check state.
    form->FilterBox(kFilterL2)->setEnabled(false);
    form->FilterBox(kFilterL2)->setChecked(true);
    EXPECT_FALSE(form->GetFilterMask() & kFilterL2) << "a disabled phase box never counts";
    // Group by phase and group by statistic are alternatives: setting one clears the other's bit.
    form->GroupByPhase()->setChecked(true);
    EXPECT_TRUE(form->GetFilterMask() & kFilterGroupByPhase);
    EXPECT_FALSE(form->GetFilterMask() & kFilterGroupByStatistic);
}

TEST_F(RecordingView, FilterClicksKeepTheTreeWhileThePanelIsDisabled)
{
    // Counts second-level items, summed across all top-level items of the trend tree.
    auto countBranches = [](QTreeWidget* tree) {
        int branches = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            branches += tree->topLevelItem(i)->childCount();
        return branches;
    };
    auto form = Show(RecordingSpec{});
    const int before = countBranches(form->TrendTree());
    ASSERT_GT(before, 0);

    // The rebuild runs with the filter panel disabled; the mask must still see the ticked phases.
    form->FilterBox(kFilterL2)->click();
    // Each click rebuilds the tree, and the rebuild must still find the phases that remain ticked.
    EXPECT_GT(countBranches(form->TrendTree()), 0) << "unticking one phase keeps the others";
    form->FilterBox(kFilterNeutral)->click();
    EXPECT_GT(countBranches(form->TrendTree()), 0);
    form->FilterBox(kFilterL2)->click();
    form->FilterBox(kFilterNeutral)->click();
    EXPECT_EQ(countBranches(form->TrendTree()), before) << "re-ticking brings every branch back";

    // Unlike disabling a single box, disabling the whole form leaves all four phase bits in the
    // mask.
    form->setEnabled(false);
    EXPECT_EQ(form->GetFilterMask() & (kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral),
              kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral);
}

TEST_F(RecordingView, TheNextViewOpensWithTheLastTrendsLayout)
{
    // Clears stored settings so the first form starts from defaults and earlier tests leave
    // nothing behind.
    VGuiSettings().clear();
    auto first = Show(RecordingSpec{});
    first->resize(1200, 800);
    first->show();
    first->ShowPage(TPowerQualityForm::kTrends);
    auto* splitter = first->findChild<QSplitter*>(QStringLiteral("tabSheetTrends"));
    ASSERT_NE(splitter, nullptr);
    // With no stored layout, the filter panel starts collapsed.
    ASSERT_TRUE(first->FilterPanel()->IsCollapsed());
    first->FilterPanel()->SetCollapsed(false);
    first->TrackingPanel()->SetCollapsed(false);
    splitter->setSizes({420, 700});
    // Reads back the size the splitter actually applied, since it can adjust the requested 420.
    const int side = splitter->sizes().value(0);
    // Destroying the first form must store its layout; the second form is created only after that.
    first.reset();

    auto next = Show(RecordingSpec{});
    next->resize(1200, 800);
    next->show();
    next->ShowPage(TPowerQualityForm::kTrends);
    EXPECT_FALSE(next->FilterPanel()->IsCollapsed());
    EXPECT_FALSE(next->TrackingPanel()->IsCollapsed());
    EXPECT_EQ(next->findChild<QSplitter*>(QStringLiteral("tabSheetTrends"))->sizes().value(0), side);
    next.reset();
    // Clears again so later tests do not open with this layout.
    VGuiSettings().clear();
}

TEST_F(RecordingView, SummaryLinesAndPictureSize)
{
    // A clamp of 100 is expected as "100 mV/A" and 1000 as "1000 mV/kA".
    for (auto [clamp, text] : {std::pair{100.0, "100 mV/A"}, {1000.0, "1000 mV/kA"}}) {
        RecordingSpec spec;
        spec.clamp = clamp;
        auto form = Show(spec);
        QAbstractItemModel* summary = form->SummaryList()->model();
        // The summary has six rows and the clamp line is the last one.
        ASSERT_EQ(summary->rowCount(), 6);
        EXPECT_EQ(summary->index(5, 0).data().toString(), QStringLiteral("Current Clamp ="));
        EXPECT_EQ(summary->index(5, 1).data().toString(), QString::fromLatin1(text));
        EXPECT_EQ(form->ScreenImage()->size(), QSize(320, 234));
        EXPECT_FALSE(form->WiringImage()->pixmap().isNull());
    }
    auto kls = std::make_unique<TPowerQualityForm>();
    auto recording = MakeRecording(RecordingSpec{});
    // A different analyzer model must switch the screen picture from 320x234 to 640x480.
    recording->SetModel(VAnalyzerModel::KLS8000);
    kls->SetPowerQuality(std::move(recording));
    kls->FillView();
    EXPECT_EQ(kls->ScreenImage()->size(), QSize(640, 480));
}

TEST(PowerQualityFormDiagnostics, OneBoxWithEveryRemark)
{
    using Kind = VImportDiagnostic::Kind;
    // A note has no column, so it uses -1.
    const std::vector<VImportDiagnostic> diagnostics = {
        {Kind::UnknownHeading, 7, QStringLiteral("VRMS(V) L9 AVG")},
        {Kind::Note, -1, QStringLiteral("x.csv: 2 lines without the 4 fields of the heading line were skipped, the first is line 7")},
        {Kind::UnknownHeading, 9, QStringLiteral("foo")},
    };
    const auto box = TPowerQualityForm::ImportDiagnosticBox(QStringLiteral("x.csv"), diagnostics);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, QStringLiteral("Warning"));
    // Each unknown heading becomes "column N: unknown heading "text" was skipped", and notes
    // appear unchanged. All lines keep their input order and are joined with newlines under a lead
    // line naming the file.
    EXPECT_EQ(box->text, QStringLiteral("x.csv is open with what could be read:\n"
                                        "column 7: unknown heading \"VRMS(V) L9 AVG\" was skipped\n") +
                             diagnostics[1].text + QStringLiteral("\ncolumn 9: unknown heading \"foo\" was skipped"));
    // An empty diagnostic list gives no box at all.
    EXPECT_FALSE(TPowerQualityForm::ImportDiagnosticBox(QStringLiteral("x.csv"), {}));
}

} // namespace

namespace {

// 200 one-minute samples of Voltage RMS and Frequency from 10:00 on 1 February 2020, a dip at
// 11:40:20 (sample 100) and a swell after the recording.
std::unique_ptr<VPowerQuality> EventRecording()
{
    auto recording = std::make_unique<VPowerQuality>();
    recording->SystemInfo().namingKind = 1;
    recording->SystemInfo().SetPhaseCount(3);
    // Two hundred equal samples of 127, so the zoom checked below depends only on the time labels
    // and the event.
    std::vector<float> values(200, 127.0f);
    recording->AddSamples(18, 4, values.data(), 200);
    for (int phase = 0; phase < 3; ++phase)
        recording->AddSamples(1, phase, values.data(), 200);
    const QDateTime start(QDate(2020, 2, 1), QTime(10, 0));
    // Labels are one minute apart from 10:00 and use the same dd/MM/yyyy HH:mm:ss form as the
    // event dates; label 199 is 13:19:00.
    for (int i = 0; i < 200; ++i)
        recording->TimeLabels().Append(start.addSecs(60 * i).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // 11:40:20 is 100 minutes and 20 seconds after 10:00, between labels 100 and 101; the test
    // expects the marker at 100.
    recording->AddEvent(27, 0, QStringLiteral("01/02/2020 11:40:20"), QStringLiteral("0.04 s"), 90.0f);
    // 18:00 is 480 minutes after the start, past the last label at 199 minutes, so this event
    // cannot be placed on the trends.
    recording->AddEvent(28, 1, QStringLiteral("01/02/2020 18:00:00"), QStringLiteral("0.04 s"), 140.0f);
    return recording;
}

} // namespace

TEST_F(RecordingView, EventDoubleClickOpensTrendsZoomedAroundTheEvent)
{
    auto form = std::make_unique<TPowerQualityForm>();
    form->SetPowerQuality(EventRecording());
    form->FillView();
    form->ShowPage(TPowerQualityForm::kEvents);
    QTableView* grid = form->EventGrid();
    // Double-clicking the Date cell of the first event row triggers the jump to the trends page.
    Q_EMIT grid->doubleClicked(grid->model()->index(0, 4));

    VPqaChartManager* manager = form->ChartManager();
    ASSERT_EQ(manager->ChartCount(), 1) << "the dip's measurement is charted";
    VPqaChart* chart = manager->ChartAt(0);
    EXPECT_EQ(chart->GetTitle(), QStringLiteral("Voltage RMS, Trend, AVG"));
    EXPECT_EQ(chart->EventMarker(), 100);
    // The expected range is the marker plus and minus 30 samples: 100 - 30 = 70 and 100 + 30 =
    // 130.
    EXPECT_EQ(chart->VisibleKeyRange(), (VKeyRange{70, 130}));
    EXPECT_EQ(chart->Plot()->yAxis->label(), QStringLiteral("Vrms"));

    // An event outside the recording's time moves nothing.
    EXPECT_FALSE(form->ShowEventOnTrends(1));
    // A failed ShowEventOnTrends leaves the existing chart's marker where the first event put it.
    EXPECT_EQ(chart->EventMarker(), 100);
}
