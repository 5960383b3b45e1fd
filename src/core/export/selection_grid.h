#pragma once

#include "selection_cells.h"

#include <QString>
#include <vector>

class VPowerQuality;

// The export selection: which series of a recording are exported, as a grid of tri-state check
// boxes. This is the whole model behind the wizard's owner-drawn grid; a widget only paints it
// and maps mouse positions to (col, row).
//
// Layout after Build (col c, row r; rows 0 and 1 are fixed):
//   row 0, c >= 1   phase headings (kCellPhaseHeading), one merged item per phase over its columns
//   row 1, c >= 1   statistic headings (kCellStatisticHeading): MAX, AVG, MIN as the recording has them
//   c = 0, r >= 2   measurement names (kCellMeasurementName), in the recording's order
//   c, r >= 1, 2    data cells (kCellData) where the measurement has that series
//   elsewhere       kCellEmpty, state kCheckDisabled; never selectable, never counted
// Every position except the empty ones starts ticked.
//
// Driving it from a widget:
//   grid.ClickCell(col, row);                       // toggle + propagation + heading updates
//   paint: Cell(col, row).State()/Text()/Alignment(), MergedList().Find({col, row})
//   export: SelectedCells() (row by row from row 2, column by column from column 1)
//   range:  VRangeSelection (export_range.h) calls ApplyHarmonicRange / ApplyTransientRange
class VDrawGridController {
public:
    static constexpr int kFixedRows = 2;

    VDrawGridController() = default;
    // Builds the grid at once; the recording must outlive the controller (cells point at its series).
    explicit VDrawGridController(const VPowerQuality& recording) { Build(recording); }

    // Replaces the grid with a fresh one for `recording`, every selectable position ticked.
    void Build(const VPowerQuality& recording);
    const VPowerQuality* Recording() const { return recording_; }

    int ColumnCount() const { return columns_; }
    int RowCount() const { return rows_; }
    bool Contains(VCell cell) const { return cell.col >= 0 && cell.row >= 0 && cell.col < columns_ && cell.row < rows_; }
    // Throws VRangeError outside the grid.
    const VCellType& Cell(int col, int row) const;
    VCellType& Cell(int col, int row);
    const VCellType& Cell(VCell cell) const { return Cell(cell.col, cell.row); }
    const QString& Text(int col, int row) const { return Cell(col, row).Text(); }
    const VMergedList& MergedList() const { return mergedList_; }
    // Kinds of statistic (of AVG, MIN, MAX) the recording holds, i.e. columns per phase.
    int StatisticKinds() const { return statisticKinds_; }

    // A click on a position: toggles it (ticked or mixed -> unticked, unticked -> ticked; disabled
    // positions stay), gives the new state to the related positions and updates every heading.
    // Returns false when nothing changed (outside the grid or a disabled position).
    bool ClickCell(int col, int row);
    // Sets a position's state as a click would leave it, with the same propagation.
    bool SetCellState(int col, int row, bool ticked);

    // The propagation steps, one by one (the range selection uses them too).
    // A phase heading gives its state to every position of its phase, a statistic heading to the
    // positions of its phase and statistic, a measurement name to the data cells of its row.
    void ApplyCheckToRelated(VCell cell);
    void UpdateStatisticHeadings();
    void UpdatePhaseHeadings();
    void UpdateMeasurementNames();
    void UpdateHeadings();

    // Ticks the rows whose harmonic order (measurement ids of the harmonic ranges) lies in
    // [start, upper] and unticks the other harmonic rows; other rows keep their state.
    void ApplyHarmonicRange(int start, int upper);
    // The same for transient rows (ids 5000 to 10000, order = id - 5000).
    void ApplyTransientRange(int start, int upper);

    // Ticked data cells in export order: row by row from row 2, column by column from column 1.
    std::vector<VCell> SelectedCells() const;
    int SelectedCount() const;

private:
    void ApplyOrderRange(bool (*inRange)(int id), int (*order)(int id), int start, int upper);
    // Counting rule of the headings: no selectable position or none ticked -> unticked, all
    // ticked -> ticked, otherwise mixed.
    static int CountedState(int selectable, int ticked);

    const VPowerQuality* recording_ = nullptr;
    int columns_ = 0;
    int rows_ = 0;
    int statisticKinds_ = 0;
    std::vector<VCellType> cells_; // row-major
    VMergedList mergedList_;
};
