#pragma once

#include "export/selection_cells.h"

#include <QAbstractScrollArea>
#include <vector>

class QPainter;
class VDrawGridController;

// The owner-drawn export selection grid: paints a VDrawGridController and turns clicks into its
// ClickCell. Rows 0 and 1 (phase and statistic headings) stay at the top while the measurement
// rows scroll one whole row at a time; column 0 (the measurement names) stays at the left while
// the data columns scroll sideways. Only the rows in view are painted, so a recording with
// thousands of measurements costs no more than a small one.
class VSelectionGridWidget : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit VSelectionGridWidget(QWidget* parent = nullptr);

    // The grid to show; not owned. Call again (or Refresh) after the controller was rebuilt.
    void SetController(VDrawGridController* grid);
    VDrawGridController* Controller() const { return grid_; }
    // Re-measures the columns and the scroll range and repaints; for changes made behind the
    // widget's back (the harmonic/transient range).
    void Refresh();

    int RowHeight() const { return rowHeight_; }
    int ColumnWidth(int col) const;
    // The first measurement row in view (2 when scrolled to the top).
    int TopRow() const;
    void SetTopRow(int row);
    // Measurement rows that fit completely below the two heading rows.
    int VisibleRowCount() const;

    // Viewport rectangle of a position as it is drawn (a phase heading: its whole merged range);
    // empty when the position is scrolled out of view.
    QRect CellRect(int col, int row) const;
    // The position under a viewport point; {-1, -1} when there is none.
    VCell CellAt(QPoint point) const;

    // Paints the part of the grid that lies in `area` (viewport coordinates).
    void PaintGrid(QPainter& painter, const QRect& area) const;

    static QColor ShadeColour() { return QColor(230, 230, 230); }
    static QColor OutlineColour() { return QColor(192, 192, 192); }

Q_SIGNALS:
    // A click changed check states (the model has already propagated them).
    void cellClicked(int col, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QSize sizeHint() const override;

private:
    void MeasureColumns();
    void UpdateScrollBars();
    QSize CheckBoxSize() const;
    int ColumnLeft(int col) const; // viewport x, before clipping to the data area
    int RowTop(int row) const;     // viewport y; -1 for a measurement row above the top row
    void PaintCell(QPainter& painter, const VCellType& cell, const QRect& rect, int row) const;

    VDrawGridController* grid_ = nullptr;
    std::vector<int> widths_;
    std::vector<int> lefts_; // content x of each column
    int rowHeight_ = 24;
    int wheelRemainder_ = 0;
    VCell pressed_{-1, -1};
};
