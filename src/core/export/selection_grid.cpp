/*
 * Builds and maintains the export selection grid as a row-major vector of VCellType, with headings
 * in rows 0 and 1 and measurement names in column 0. Build lays out one column per phase and
 * statistic the recording has, adds one merged item per phase, and points data cells at the
 * recording's series. A click or SetCellState changes one position, ApplyCheckToRelated pushes
 * that state down to dependent positions, and the Update steps recount the heading states from the
 * data cells upward. The range methods reuse the same push-down through the name column.
 */
#include "selection_grid.h"

#include "model/errors.h"
#include "model/names.h"
#include "model/power_quality.h"

#include <array>

VCellType::VCellType(int kind) : kind_(kind) {}

VCellType::VCellType(int kind, VStatistic statistic, int phase, int measurementId)
    : measurementId_(measurementId), phase_(phase), statistic_(statistic), kind_(kind)
{
}

// This is a linear scan in insertion order; Build adds phases left to right.
const VMergedItem* VMergedList::Find(VCell cell) const
{
    for (const VMergedItem& item : items_)
        if (item.Contains(cell))
            return &item;
    return nullptr;
}

namespace {

// The column order of the statistics within a phase.
constexpr std::array<VStatistic, 3> kColumnStatistics = {VStatistic::Maximum, VStatistic::Average,
                                                         VStatistic::Minimum};

} // namespace

void VDrawGridController::Build(const VPowerQuality& recording)
{
    recording_ = &recording;
    cells_.clear();
    mergedList_.Clear();
    const VPqaNames& names = VPqaNames::Instance();
    const int namingKind = recording.SystemInfo().namingKind;

    std::vector<VStatistic> statistics;
    for (VStatistic statistic : kColumnStatistics)
        if (recording.HasStatistic(statistic))
            statistics.push_back(statistic);
    // With only AVG and MIN this is 2, and each phase gets two adjacent columns.
    statisticKinds_ = int(statistics.size());

    // Heading columns: (phase, statistic) in column order.
    std::vector<std::pair<int, VStatistic>> headings;
    for (int phase = kPhaseL1; phase <= kPhaseSystem; ++phase) {
        // A skipped phase gets neither columns nor a merged item.
        if (!recording.HasPhase(phase) || statistics.empty())
            continue;
        // Example: three statistics and two phases present give columns 1–3 for the first phase
        // and 4–6 for the second; column 0 holds names.
        const int first = int(headings.size()) + 1;
        for (VStatistic statistic : statistics)
            headings.emplace_back(phase, statistic);
        mergedList_.Add(VMergedItem({first, 0}, {int(headings.size()), 0}));
    }
    columns_ = int(headings.size()) + 1;
    rows_ = recording.MeasurementCount() + kFixedRows;
    // Every position starts empty and disabled. The cells assigned below are fresh VCellType
    // objects, whose default state is ticked.
    cells_.assign(std::size_t(columns_) * std::size_t(rows_), VCellType(kCellEmpty));
    for (VCellType& cell : cells_)
        cell.SetState(kCheckDisabled);

    for (int c = 1; c < columns_; ++c) {
        const auto [phase, statistic] = headings[std::size_t(c - 1)];
        VCellType phaseHeading(kCellPhaseHeading, VStatistic::Unknown, phase, 0);
        phaseHeading.SetAlignment(kAlignCentre);
        phaseHeading.SetText(names.PhaseName(phase, namingKind));
        Cell(c, 0) = phaseHeading;
        VCellType statisticHeading(kCellStatisticHeading, statistic, phase, 0);
        statisticHeading.SetAlignment(kAlignCentre);
        statisticHeading.SetText(names.StatisticName(int(statistic)));
        Cell(c, 1) = statisticHeading;
    }

    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        const int row = kFixedRows + m;
        // The name cell carries the measurement id, which the range methods read back.
        VCellType name(kCellMeasurementName, VStatistic::Unknown, 5, measurement.Id());
        name.SetText(names.MeasureName(measurement.Id()));
        Cell(0, row) = name;
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            for (VStatistic statistic : kColumnStatistics) {
                const VValues* series = phase.Series(statistic);
                // A missing or empty series leaves its position empty and disabled.
                if (!series || series->IsEmpty())
                    continue;
                // The phase's columns are adjacent; a series without a heading column gets no cell.
                for (int c = 1; c < columns_; ++c) {
                    // Columns are matched by their (phase, statistic) pair, because a column's
                    // index depends on which phases and statistics exist.
                    if (headings[std::size_t(c - 1)] != std::pair{phase.Number(), statistic})
                        continue;
                    VCellType data(kCellData, statistic, phase.Number(), measurement.Id());
                    data.SetAlignment(kAlignCentre);
                    data.SetValues(series);
                    Cell(c, row) = data;
                    break;
                }
            }
        }
    }
}

const VCellType& VDrawGridController::Cell(int col, int row) const
{
    // Every access is bounds-checked, so the non-const overload and all loops below share this
    // VRangeError.
    if (!Contains({col, row}))
        throw VRangeError(QStringLiteral("Selection grid - Index out of bounds (%1, %2)").arg(col).arg(row));
    return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(col)];
}

VCellType& VDrawGridController::Cell(int col, int row)
{
    // This reuses the const overload's bounds check; the object itself is non-const here.
    return const_cast<VCellType&>(std::as_const(*this).Cell(col, row));
}

bool VDrawGridController::ClickCell(int col, int row)
{
    if (!Contains({col, row}))
        return false;
    const VCellType& cell = Cell(col, row);
    if (cell.IsKind(kCellEmpty) || cell.IsDisabled())
        return false;
    // Unticked becomes ticked; ticked and mixed both become unticked.
    return SetCellState(col, row, cell.IsUnticked());
}

bool VDrawGridController::SetCellState(int col, int row, bool ticked)
{
    if (!Contains({col, row}))
        return false;
    VCellType& cell = Cell(col, row);
    if (cell.IsKind(kCellEmpty) || cell.IsDisabled())
        return false;
    cell.SetState(ticked ? kCheckTicked : kCheckUnticked);
    // Order matters: the state is first pushed down to the dependent positions, then the headings
    // are recounted from them.
    ApplyCheckToRelated({col, row});
    UpdateHeadings();
    return true;
}

void VDrawGridController::ApplyCheckToRelated(VCell position)
{
    const VCellType& source = Cell(position);
    const int state = source.State();
    // Only selectable positions take a state: an empty position stays disabled whatever ids it
    // happens to share (measurement id 0 is a real measurement).
    auto give = [&](auto related) {
        for (VCellType& cell : cells_)
            if (!cell.IsKind(kCellEmpty) && related(cell))
                cell.SetState(state);
    };
    switch (source.Kind()) {
    case kCellPhaseHeading:
        give([&](const VCellType& cell) {
            // This reaches the statistic headings, the data cells and every phase-heading cell of
            // the same phase; name cells are excluded by kind.
            return cell.HasPhase(source.Phase()) && !cell.IsKind(kCellMeasurementName);
        });
        break;
    case kCellStatisticHeading:
        give([&](const VCellType& cell) {
            // Only statistic headings and data cells of the same phase and statistic match; the
            // phase heading is recounted afterwards.
            return (cell.IsKind(kCellStatisticHeading) || cell.IsKind(kCellData)) && cell.HasPhase(source.Phase()) &&
                   cell.HasStatistic(source.Statistic());
        });
        break;
    case kCellMeasurementName:
        // Only the name's own row and only its data cells change, so empty positions stay
        // disabled.
        for (int c = 1; c < columns_; ++c) {
            VCellType& cell = Cell(c, position.row);
            if (cell.IsKind(kCellData))
                cell.SetState(state);
        }
        break;
    // Data cells have no dependents; only the recount in UpdateHeadings follows for them.
    default:
        break;
    }
}

int VDrawGridController::CountedState(int selectable, int ticked)
{
    // Example: 3 selectable and 0 ticked gives unticked, 3 ticked gives ticked, and 2 ticked gives
    // mixed.
    if (selectable == 0 || ticked == 0)
        return kCheckUnticked;
    return ticked == selectable ? kCheckTicked : kCheckMixed;
}

void VDrawGridController::UpdateStatisticHeadings()
{
    for (int c = 1; c < columns_; ++c) {
        int selectable = 0, ticked = 0;
        for (int r = kFixedRows; r < rows_; ++r) {
            const VCellType& cell = Cell(c, r);
            if (cell.IsKind(kCellEmpty))
                continue;
            ++selectable;
            ticked += cell.IsTicked() ? 1 : 0;
        }
        // The heading counts only the data rows of its column and skips empty positions.
        Cell(c, 1).SetState(CountedState(selectable, ticked));
    }
}

void VDrawGridController::UpdatePhaseHeadings()
{
    // Any number of statistic columns per phase: ticked when all its statistic headings are,
    // unticked when all are unticked, mixed otherwise. Columns without a selectable position
    // (a phase that has no series of that statistic) have nothing to say.
    for (int i = 0; i < mergedList_.Count(); ++i) {
        const VMergedItem& item = mergedList_.Item(i);
        int counted = 0, ticked = 0, unticked = 0;
        for (int c = item.TopLeft().col; c <= item.BottomRight().col; ++c) {
            bool selectable = false;
            // A column counts once any data row in it is non-empty; the search stops at the first
            // such row.
            for (int r = kFixedRows; r < rows_ && !selectable; ++r)
                selectable = !Cell(c, r).IsKind(kCellEmpty);
            if (!selectable)
                continue;
            ++counted;
            const VCellType& heading = Cell(c, 1);
            ticked += heading.IsTicked() ? 1 : 0;
            unticked += heading.IsUnticked() ? 1 : 0;
        }
        int state = kCheckMixed;
        // Example: MAX ticked, AVG unticked and MIN without data give counted 2, ticked 1,
        // unticked 1, so the result is mixed. A mixed statistic heading counts as neither ticked
        // nor unticked, so it also yields mixed.
        if (counted == 0 || unticked == counted)
            state = kCheckUnticked;
        else if (ticked == counted)
            state = kCheckTicked;
        // Every cell of the merged range gets the same state, so whichever cell is painted or
        // clicked agrees.
        for (int c = item.TopLeft().col; c <= item.BottomRight().col; ++c)
            Cell(c, 0).SetState(state);
    }
}

void VDrawGridController::UpdateMeasurementNames()
{
    for (int r = kFixedRows; r < rows_; ++r) {
        int selectable = 0, ticked = 0;
        for (int c = 1; c < columns_; ++c) {
            const VCellType& cell = Cell(c, r);
            if (cell.IsKind(kCellEmpty))
                continue;
            ++selectable;
            ticked += cell.IsTicked() ? 1 : 0;
        }
        // Each name is recounted from the data cells of its own row.
        Cell(0, r).SetState(CountedState(selectable, ticked));
    }
}

void VDrawGridController::UpdateHeadings()
{
    // Statistic headings go first, because the phase state is read from them.
    UpdateStatisticHeadings();
    UpdatePhaseHeadings();
    UpdateMeasurementNames();
}

void VDrawGridController::ApplyOrderRange(bool (*inRange)(int id), int (*order)(int id), int start, int upper)
{
    for (int r = kFixedRows; r < rows_; ++r) {
        VCellType& name = Cell(0, r);
        // Rows whose measurement id is outside this range's id set keep their state.
        if (!inRange(name.MeasurementId()))
            continue;
        const int n = order(name.MeasurementId());
        // Example: start 2 and upper 5 tick orders 2 to 5 and untick orders 0, 1 and 6 upward.
        name.SetState(n > upper || n < start ? kCheckUnticked : kCheckTicked);
        // The name pushes its new state into the data cells of its row, as a click on the name
        // would.
        ApplyCheckToRelated({0, r});
    }
    UpdateStatisticHeadings();
    // Names are not recounted here: each affected name was set directly in the loop above.
    UpdatePhaseHeadings();
}

void VDrawGridController::ApplyHarmonicRange(int start, int upper)
{
    ApplyOrderRange(&VPqaTypes::IsHarmonic, &VPqaTypes::HarmonicOrder, start, upper);
}

void VDrawGridController::ApplyTransientRange(int start, int upper)
{
    // The transient order is the id's offset from VPqaTypes::kTransientFirst; a captureless lambda
    // converts to the function pointer.
    ApplyOrderRange(&VPqaTypes::IsTransient, [](int id) { return id - VPqaTypes::kTransientFirst; }, start, upper);
}

std::vector<VCell> VDrawGridController::SelectedCells() const
{
    std::vector<VCell> selected;
    for (int r = kFixedRows; r < rows_; ++r)
        for (int c = 1; c < columns_; ++c) {
            const VCellType& cell = Cell(c, r);
            if (cell.IsKind(kCellData) && cell.IsTicked())
                selected.push_back({c, r});
        }
    return selected;
}

int VDrawGridController::SelectedCount() const
{
    int count = 0;
    // This counts over the whole vector, but only ticked data cells match, so headings never add
    // to the count.
    for (const VCellType& cell : cells_)
        count += cell.IsKind(kCellData) && cell.IsTicked() ? 1 : 0;
    return count;
}
