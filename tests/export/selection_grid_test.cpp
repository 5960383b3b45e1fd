/*
 * Tests VDrawGridController, the tick grid built from a VPowerQuality recording, and
 * VRangeSelection, which ticks a run of transient or harmonic rows in that grid. As the
 * expectations show, the grid has a name column followed by, for each phase present, one column
 * per statistic kind used anywhere. Above one row per measurement sit a phase heading row and a
 * statistic heading row. The tests check the layout, the merged phase headings, the states clicks
 * leave in headings, names and data cells, and the order of SelectedCells. Range tests drive the
 * MIN text, the MAX text and the thumb, then read the ticks left in the grid.
 */
#include "export/export_range.h"
#include "export/selection_grid.h"
#include "export_fixtures.h"
#include "model/errors.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace export_fixtures;

namespace {

constexpr VStatistic kAvg = VStatistic::Average, kMin = VStatistic::Minimum, kMax = VStatistic::Maximum;

// Voltage RMS (1) on L1..L3 with all three statistics; Current RMS (5) averages on L1 and N;
// Frequency (18) on System with average and maximum.
// Columns: L1 1-3, L2 4-6, L3 7-9, N 10-12, System 13-15, each MAX AVG MIN.
std::unique_ptr<VPowerQuality> ThreeKinds()
{
    // Voltage RMS fills L1 to L3 completely, while N and System have only some statistics, so
    // their other columns hold empty, disabled positions.
    auto recording = std::make_unique<VPowerQuality>();
    SetWye(*recording);
    for (int phase = 0; phase < 3; ++phase)
        for (VStatistic statistic : {kAvg, kMin, kMax})
            AddSeries(*recording, 1, phase, statistic, {230.0f, 231.0f});
    AddSeries(*recording, 5, 0, kAvg, {1.0f});
    AddSeries(*recording, 5, 3, kAvg, {0.1f});
    AddSeries(*recording, 18, 4, kAvg, {60.0f});
    AddSeries(*recording, 18, 4, kMax, {60.1f});
    return recording;
}

TEST(SelectionGrid, LayoutAfterBuild)
{
    QLocale::setDefault(QLocale::c());
    const auto recording = ThreeKinds();
    const VDrawGridController grid(*recording);
    // 16 = the name column + 5 phases × 3 statistic kinds; 5 = 2 heading rows + 3 measurements.
    EXPECT_EQ(grid.ColumnCount(), 16);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.StatisticKinds(), 3);

    QStringList phases, statistics;
    for (int c = 1; c < grid.ColumnCount(); ++c) {
        phases << grid.Text(c, 0);
        statistics << grid.Text(c, 1);
        EXPECT_EQ(grid.Cell(c, 0).Alignment(), kAlignCentre);
    }
    EXPECT_EQ(phases.join(','), "L1,L1,L1,L2,L2,L2,L3,L3,L3,N,N,N,System,System,System");
    EXPECT_EQ(statistics.join(','), "MAX,AVG,MIN,MAX,AVG,MIN,MAX,AVG,MIN,MAX,AVG,MIN,MAX,AVG,MIN");
    EXPECT_EQ(grid.Text(0, 2), "Voltage RMS");
    EXPECT_EQ(grid.Text(0, 4), "Frequency");
    EXPECT_EQ(grid.Cell(0, 2).Alignment(), kAlignLeft);

    // There is one merge per phase heading. Find works from any cell inside a merge, so (5, 0)
    // finds the L2 merge that starts at column 4 and spans 3, while the statistic row has none.
    ASSERT_EQ(grid.MergedList().Count(), 5);
    const VMergedItem* l2 = grid.MergedList().Find({5, 0});
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->TopLeft().col, 4);
    EXPECT_EQ(l2->ColumnSpan(), 3);
    EXPECT_EQ(grid.MergedList().Find({5, 1}), nullptr);

    // Corner headings and positions without a series, such as Current RMS L1 MAX at (1, 3) or
    // Frequency System MIN at (15, 4), are disabled.
    for (VCell corner : {VCell{0, 0}, VCell{0, 1}, VCell{1, 3}, VCell{3, 3}, VCell{10, 3}, VCell{12, 3}, VCell{15, 4}}) {
        EXPECT_TRUE(grid.Cell(corner).IsKind(kCellEmpty)) << corner.col << "," << corner.row;
        EXPECT_EQ(grid.Cell(corner).State(), kCheckDisabled);
    }
    const VCellType& data = grid.Cell(11, 3);
    EXPECT_TRUE(data.IsKind(kCellData));
    EXPECT_TRUE(data.HasMeasurement(5) && data.HasPhase(3) && data.HasStatistic(kAvg));
    EXPECT_EQ(data.Values(), recording->Measurement(1).Phases().Find(3)->Series(kAvg));
    EXPECT_TRUE(grid.Cell(13, 4).IsKind(kCellData));
    EXPECT_TRUE(grid.Cell(13, 4).HasStatistic(kMax));
    EXPECT_TRUE(grid.Cell(0, 3).IsTicked());
    // 13 = 9 Voltage RMS cells + 2 Current RMS + 2 Frequency, so every data cell starts ticked.
    EXPECT_EQ(grid.SelectedCount(), 13);
    EXPECT_FALSE(grid.Contains({16, 0}));
    // Contains is the bounds test; Cell throws VRangeError for a column past the end instead of
    // returning a cell.
    EXPECT_THROW(grid.Cell(16, 0), VRangeError);
}

TEST(SelectionGrid, ClicksPropagate)
{
    QLocale::setDefault(QLocale::c());
    const auto recording = ThreeKinds();
    VDrawGridController grid(*recording);
    struct Expect {
        VCell cell;
        int state;
    };
    struct Step {
        const char* what;
        VCell click;
        bool changed;
        int selected;
        std::vector<Expect> expects;
    };
    const int U = kCheckUnticked, T = kCheckTicked, M = kCheckMixed, D = kCheckDisabled;
    // Steps run in order on one grid, each starting from the state the previous step left. The
    // first click unticks L1's three Voltage RMS cells and Current RMS L1 AVG, taking 13 to 9. The
    // last click re-ticks the nine Voltage RMS cells, taking 2 to 11.
    const Step steps[] = {
        {"middle column of the merged L1 heading unticks the whole phase", {2, 0}, true, 9,
         {{{1, 0}, U}, {{3, 0}, U}, {{1, 1}, U}, {{2, 1}, U}, {{1, 2}, U}, {{2, 2}, U}, {{3, 2}, U}, {{2, 3}, U},
          {{1, 3}, D}, {{4, 2}, T}, {{0, 2}, M}, {{0, 3}, M}, {{4, 0}, T}}},
        {"mixed measurement name unticks its row", {0, 2}, true, 3,
         {{{0, 2}, U}, {{4, 2}, U}, {{9, 2}, U}, {{4, 1}, U}, {{4, 0}, U}, {{7, 0}, U}, {{11, 3}, T}}},
        {"statistic heading unticks its phase and statistic", {11, 1}, true, 2,
         {{{11, 3}, U}, {{11, 1}, U}, {{10, 0}, U}, {{0, 3}, U}, {{13, 4}, T}}},
        {"phase heading with empty statistic columns counts only the selectable one", {10, 0}, true, 3,
         {{{11, 3}, T}, {{10, 0}, T}, {{12, 0}, T}, {{10, 1}, U}, {{12, 1}, U}, {{10, 3}, D}, {{0, 3}, M}}},
        {"data cell changes only itself", {2, 3}, true, 4,
         {{{2, 3}, T}, {{2, 1}, M}, {{1, 1}, U}, {{1, 0}, M}, {{2, 2}, U}, {{0, 3}, T}}},
        {"disabled position stays", {1, 3}, false, 4, {{{1, 3}, D}, {{1, 1}, U}}},
        {"corner stays", {0, 0}, false, 4, {{{0, 0}, D}}},
        {"outside the grid", {40, 40}, false, 4, {}},
        {"ticked System heading", {14, 0}, true, 2,
         {{{13, 4}, U}, {{14, 4}, U}, {{0, 4}, U}, {{13, 0}, U}, {{15, 0}, U}}},
        {"unticked name ticks its row", {0, 2}, true, 11,
         {{{0, 2}, T}, {{1, 2}, T}, {{2, 1}, T}, {{1, 0}, T}, {{4, 0}, T}, {{1, 3}, D}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The return value says whether any state moved; clicks on disabled cells, the corner or
        // places outside the grid give false and keep the count.
        EXPECT_EQ(grid.ClickCell(step.click.col, step.click.row), step.changed);
        EXPECT_EQ(grid.SelectedCount(), step.selected);
        // SelectedCount and the size of SelectedCells must agree after every step.
        EXPECT_EQ(int(grid.SelectedCells().size()), step.selected);
        for (const Expect& expect : step.expects)
            EXPECT_EQ(grid.Cell(expect.cell).State(), expect.state) << expect.cell.col << "," << expect.cell.row;
    }
}

TEST(SelectionGrid, SelectedCellsInRowThenColumnOrder)
{
    const auto recording = ThreeKinds();
    VDrawGridController grid(*recording);
    // Unticking the Voltage RMS row and then System MAX leaves (2, 3), (11, 3) and (14, 4), listed
    // row by row and left to right within a row.
    grid.ClickCell(0, 2);
    grid.ClickCell(13, 4);
    std::vector<std::pair<int, int>> order;
    for (VCell cell : grid.SelectedCells())
        order.emplace_back(cell.col, cell.row);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{2, 3}, {11, 3}, {14, 4}}));
}

TEST(SelectionGrid, PhaseHeadingFollowsItsStatisticColumns)
{
    struct Case {
        const char* name;
        std::vector<VStatistic> statistics;
        VCell click;
        int expectedPhaseState;
    };
    // Two measurements on L1 so that one click leaves a column mixed.
    const Case cases[] = {
        {"averages only: the heading mirrors its one statistic heading", {kAvg}, {1, 2}, kCheckMixed},
        {"averages only, whole column", {kAvg}, {1, 1}, kCheckUnticked},
        {"two kinds: one column unticked, one ticked", {kAvg, kMax}, {1, 1}, kCheckMixed},
        {"two kinds: both unticked through the names", {kAvg, kMax}, {0, 2}, kCheckMixed},
        {"three kinds: one data cell", {kAvg, kMin, kMax}, {2, 3}, kCheckMixed},
    };
    // Each case puts Voltage RMS and Current RMS on L1 with the same statistics, so there are 1 +
    // statistics columns and each data column holds two cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VPowerQuality recording;
        SetWye(recording);
        for (int id : {1, 5})
            for (VStatistic statistic : c.statistics)
                AddSeries(recording, id, 0, statistic, {1.0f});
        VDrawGridController grid(recording);
        EXPECT_EQ(grid.ColumnCount(), 1 + int(c.statistics.size()));
        // A click that leaves one of a column's two cells ticked makes the heading mixed;
        // unticking the only statistic column leaves it unticked.
        grid.ClickCell(c.click.col, c.click.row);
        EXPECT_EQ(grid.Cell(1, 0).State(), c.expectedPhaseState);
    }
    // Columns run MAX then AVG, so with one measurement the phase heading goes unticked after the
    // name click, mixed after AVG at column 2 is ticked alone, and ticked once MAX at column 1
    // follows.
    VPowerQuality recording;
    SetWye(recording);
    AddSeries(recording, 1, 0, kAvg, {1.0f});
    AddSeries(recording, 1, 0, kMax, {1.0f});
    VDrawGridController grid(recording);
    grid.ClickCell(0, 2);
    EXPECT_EQ(grid.Cell(1, 0).State(), kCheckUnticked);
    grid.ClickCell(2, 2);
    EXPECT_EQ(grid.Cell(1, 0).State(), kCheckMixed);
    grid.ClickCell(1, 2);
    EXPECT_EQ(grid.Cell(1, 0).State(), kCheckTicked);
}

TEST(SelectionGrid, MeasurementIdZeroLeavesEmptyPositionsDisabled)
{
    VPowerQuality recording;
    SetWye(recording);
    // Measurement 0 lies only on L1 and measurement 1 only on L2, so row 2 has an empty L2
    // position that unticking and re-ticking the row must leave disabled.
    AddSeries(recording, 0, 0, kAvg, {1.0f});
    AddSeries(recording, 1, 1, kAvg, {1.0f});
    VDrawGridController grid(recording);
    grid.ClickCell(0, 2);
    grid.ClickCell(0, 2);
    EXPECT_EQ(grid.Cell(2, 2).State(), kCheckDisabled);
    EXPECT_EQ(grid.Cell(1, 0).State(), kCheckTicked);
    EXPECT_EQ(grid.SelectedCount(), 2);
}

// Voltage RMS plus transient series 5001 to 5000 + count, each on L1 AVG, one row each.
std::unique_ptr<VPowerQuality> WithTransients(int count)
{
    auto recording = std::make_unique<VPowerQuality>();
    SetWye(*recording);
    AddSeries(*recording, 1, 0, kAvg, {1.0f});
    for (int t = 1; t <= count; ++t)
        AddSeries(*recording, 5000 + t, 0, kAvg, {2.0f});
    return recording;
}

// One character per measurement row from row 2: 'x' when column 1, the only data column here, is
// ticked, '.' otherwise.
QString TickedRows(const VDrawGridController& grid)
{
    QString rows;
    for (int r = 2; r < grid.RowCount(); ++r)
        rows += grid.Cell(1, r).IsTicked() ? QLatin1Char('x') : QLatin1Char('.');
    return rows;
}

TEST(RangeSelection, Setup)
{
    struct Case {
        const char* name;
        std::vector<int> ids;
        VAnalyzerModel model;
        VRangeMode mode;
        int maximum;
        const char* label;
    };
    // Harmonic mode needs the 15001-range series; 25001 alone gives no mode. The harmonic maximum
    // is 50 on RT4410 and 100 on KLS8000, and the transient maximum equals the number of transient
    // series.
    const Case cases[] = {
        {"RT4410 harmonics", {1, 15001, 15002}, VAnalyzerModel::RT4410, VRangeMode::Harmonic, 50, "Harmonic Selection:"},
        {"KLS8000 harmonics", {15001}, VAnalyzerModel::KLS8000, VRangeMode::Harmonic, 100, "Harmonic Selection:"},
        {"current harmonics alone are no harmonic mode", {25001}, VAnalyzerModel::KLS8000, VRangeMode::None, 0, ""},
        {"transients", {5001, 5002, 5003}, VAnalyzerModel::RT4410, VRangeMode::Transient, 3, "Transient Selection:"},
        {"plain", {1, 5}, VAnalyzerModel::RT4410, VRangeMode::None, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VPowerQuality recording;
        recording.SetModel(c.model);
        for (int id : c.ids)
            AddSeries(recording, id, 0, kAvg, {1.0f});
        const VRangeSelection range(recording);
        EXPECT_EQ(range.Mode(), c.mode);
        EXPECT_EQ(range.Maximum(), c.maximum);
        EXPECT_EQ(range.Label(), QString::fromLatin1(c.label));
        EXPECT_EQ(range.IsVisible(), c.mode != VRangeMode::None);
    }
}

TEST(RangeSelection, TransientSteps)
{
    const auto recording = WithTransients(5);
    VDrawGridController grid(*recording);
    VRangeSelection range(*recording);
    // Reset puts the thumb at the maximum, here 5, and ticks every row.
    range.Reset(grid);
    EXPECT_EQ(range.Position(), 5);
    EXPECT_EQ(TickedRows(grid), "xxxxxx");

    struct Step {
        const char* what;
        const char* minText; // nullptr: the thumb moves instead
        int position;
        int expectedStart;
        int expectedPosition;
        const char* rows; // Voltage RMS, then transients 1 to 5
    };
    // In the row strings, 'x...x.' means Voltage RMS and transient 4 ticked. MIN 4 above a thumb
    // at 3 lifts the thumb to 4, and a thumb set to 9 stops at 5. An emptied MIN only zeroes the
    // start, so the rows change only when the thumb next moves to 2 and ticks transients 1 and 2.
    const Step steps[] = {
        {"MIN 1", "1", 0, 1, 5, "xxxxxx"},
        {"thumb to 3 with MIN 1", nullptr, 3, 1, 3, "xxxx.."},
        {"MIN above MAX pulls the thumb up", "4", 0, 4, 4, "x...x."},
        {"thumb below MIN is held at MIN", nullptr, 2, 4, 4, "x...x."},
        {"thumb past the end stops at the maximum", nullptr, 9, 4, 5, "x...xx"},
        {"emptied MIN resets the start without applying", "", 0, 0, 5, "x...xx"},
        {"thumb moves again", nullptr, 2, 0, 2, "xxx..."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.minText)
            range.SetMinimumText(QString::fromLatin1(step.minText), grid);
        else
            range.SetPosition(step.position, grid);
        EXPECT_EQ(range.Start(), step.expectedStart);
        EXPECT_EQ(range.Position(), step.expectedPosition);
        EXPECT_EQ(TickedRows(grid), QString::fromLatin1(step.rows));
    }
    // Row headings follow: the unticked transient rows leave the L1 AVG column mixed.
    EXPECT_EQ(grid.Cell(1, 1).State(), kCheckMixed);
    // Row 6 holds transient 5, which the last step left unticked, and its name cell follows.
    EXPECT_EQ(grid.Cell(0, 6).State(), kCheckUnticked);

    // MAX text 4 with start 0 ticks transients 1 to 4. A blank MAX puts the thumb at 0 and unticks
    // every transient, leaving Voltage RMS alone.
    range.SetMaximumText(QStringLiteral("4"), grid);
    EXPECT_EQ(TickedRows(grid), "xxxxx.");
    range.SetMaximumText(QStringLiteral(" "), grid);
    EXPECT_EQ(range.Position(), 0);
    EXPECT_EQ(TickedRows(grid), "x.....");
}

TEST(RangeSelection, HarmonicRangeLeavesOtherRowsAlone)
{
    VPowerQuality recording;
    AddSeries(recording, 1, 0, kAvg, {1.0f});
    for (int order = 1; order <= 6; ++order) {
        AddSeries(recording, 15000 + order, 0, kAvg, {1.0f});
        AddSeries(recording, 25000 + order, 0, kAvg, {1.0f});
    }
    AddSeries(recording, 5001, 0, kAvg, {1.0f});
    VDrawGridController grid(recording);
    // The name click unticks Voltage RMS. Apply(2, 4) then ticks orders 2 to 4 and unticks orders
    // 1, 5 and 6 of both harmonic kinds, which the expected string shows as rows pairing the
    // voltage and current harmonic of each order.
    grid.ClickCell(0, 2);
    VRangeSelection range(recording);
    ASSERT_EQ(range.Mode(), VRangeMode::Harmonic);
    range.Apply(2, 4, grid);
    // Voltage RMS stays unticked, voltage and current harmonics 2 to 4 ticked, the transient
    // row untouched.
    EXPECT_EQ(TickedRows(grid), "...xxxxxx....x");
}

} // namespace
