/*
 * A scrollable selection grid paints a VDrawGridController, which it does not own. It shows fixed
 * heading rows, a fixed name column, and data rows and columns that scroll beneath them.
 * MeasureColumns turns font and check-box metrics into column widths and left offsets.
 * UpdateScrollBars then sets the vertical bar in whole data rows and the horizontal bar in pixels
 * of data columns. CellRect and CellAt translate between cells and viewport coordinates for
 * painting and clicks. A left press and release on the same cell is passed to the controller's
 * ClickCell, and a change repaints and emits cellClicked. Refresh must follow any change to the
 * controller's contents or to the widget's font or style.
 */
#include "selection_grid_widget.h"

#include "export/selection_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <algorithm>

namespace {

// PaintGrid always paints rows 0 and 1 as headings, in step with this count.
constexpr int kFixedRows = VDrawGridController::kFixedRows;
// The grid's stock sizes: data columns are never narrower, rows never lower.
constexpr int kDefaultColumnWidth = 64;
constexpr int kDefaultRowHeight = 24;
// One notch of a mouse wheel.
constexpr int kWheelStep = 120;

// Maps the controller's check states to style flags; any other state draws as an unticked box
// without State_Enabled, so it looks disabled.
QStyle::State CheckBoxState(int state)
{
    switch (state) {
    case kCheckTicked: return QStyle::State_Enabled | QStyle::State_On;
    case kCheckMixed: return QStyle::State_Enabled | QStyle::State_NoChange;
    case kCheckUnticked: return QStyle::State_Enabled | QStyle::State_Off;
    default: return QStyle::State_Off; // disabled
    }
}

} // namespace

VSelectionGridWidget::VSelectionGridWidget(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("strGridMeasurements"));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The vertical bar counts data rows, so one step moves one row; the horizontal bar counts
    // pixels.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(16);
    // Run even without a controller, so widths_ and lefts_ are never empty when UpdateScrollBars
    // reads their last entries.
    MeasureColumns();
}

void VSelectionGridWidget::SetController(VDrawGridController* grid)
{
    grid_ = grid;
    // Old scroll positions mean nothing for a new controller, so the view returns to the top-left.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    Refresh();
}

void VSelectionGridWidget::Refresh()
{
    // Widths come first because the scroll ranges are derived from them.
    MeasureColumns();
    UpdateScrollBars();
    viewport()->update();
}

QSize VSelectionGridWidget::CheckBoxSize() const
{
    return {style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
            style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)};
}

void VSelectionGridWidget::MeasureColumns()
{
    const QFontMetrics metrics(font());
    const QSize box = CheckBoxSize();
    // A row fits the font and the check box with 8 pixels to spare, never less than 24. For
    // example, a 16-pixel font and a 13-pixel box give 24.
    rowHeight_ = std::max({kDefaultRowHeight, metrics.height() + 8, box.height() + 8});
    const int columns = grid_ ? grid_->ColumnCount() : 0;
    // At least one entry, the name column, even when there are no columns.
    widths_.assign(std::size_t(std::max(columns, 1)), kDefaultColumnWidth);
    if (grid_) {
        // Column 0 as the grid's auto-size has it: widest name + check box + 13 pixels.
        int widest = 0;
        for (int r = 0; r < grid_->RowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(grid_->Text(0, r)));
        // For example, a widest name of 100 pixels and a 13-pixel box give 126.
        widths_[0] = widest + box.width() + 13;
        // A data column holds its statistic heading, and its phase heading when the phase has
        // only this one column, beside a check box.
        for (int c = 1; c < columns; ++c) {
            int text = metrics.horizontalAdvance(grid_->Text(c, 1));
            // A phase heading merged over several columns is shared, so it does not widen any
            // single column.
            const VMergedItem* item = grid_->MergedList().Find({c, 0});
            if (!item || item->ColumnSpan() == 1)
                text = std::max(text, metrics.horizontalAdvance(grid_->Text(c, 0)));
            // For example, a 30-pixel heading beside a 13-pixel box needs 63 pixels, which rounds
            // up to the 64 minimum.
            widths_[std::size_t(c)] = std::max(kDefaultColumnWidth, box.width() + text + 12 + 8);
        }
    }
    // Running sums of the widths: widths {126, 64, 80} give lefts {0, 126, 190}.
    lefts_.assign(widths_.size(), 0);
    for (std::size_t c = 1; c < widths_.size(); ++c)
        lefts_[c] = lefts_[c - 1] + widths_[c - 1];
}

void VSelectionGridWidget::UpdateScrollBars()
{
    const int dataRows = grid_ ? std::max(0, grid_->RowCount() - kFixedRows) : 0;
    const int visible = VisibleRowCount();
    // For example, 30 data rows with 10 visible give a range of 0 to 20.
    verticalScrollBar()->setRange(0, std::max(0, dataRows - visible));
    verticalScrollBar()->setPageStep(std::max(1, visible));

    // The data columns' total width, excluding the name column. With widths {126, 64, 80} that is
    // 144; a 200-pixel viewport leaves 74 pixels of room, so the range is 0 to 70.
    const int dataWidth = lefts_.back() + widths_.back() - widths_[0];
    const int room = std::max(0, viewport()->width() - widths_[0]);
    horizontalScrollBar()->setRange(0, grid_ && grid_->ColumnCount() > 1 ? std::max(0, dataWidth - room) : 0);
    horizontalScrollBar()->setPageStep(std::max(1, room));
}

int VSelectionGridWidget::ColumnWidth(int col) const
{
    // Returns 0 for any column outside the measured widths.
    return col >= 0 && col < int(widths_.size()) ? widths_[std::size_t(col)] : 0;
}

int VSelectionGridWidget::TopRow() const
{
    // Scroll value 0 shows the first data row directly under the headings.
    return kFixedRows + verticalScrollBar()->value();
}

void VSelectionGridWidget::SetTopRow(int row)
{
    verticalScrollBar()->setValue(row - kFixedRows);
}

int VSelectionGridWidget::VisibleRowCount() const
{
    // Whole rows below the headings. For example, a 300-pixel viewport with 24-pixel rows fits
    // (300 − 48) / 24 = 10.
    return std::max(0, (viewport()->height() - kFixedRows * rowHeight_) / rowHeight_);
}

int VSelectionGridWidget::ColumnLeft(int col) const
{
    if (col == 0)
        return 0;
    // Data columns start right after the name column and move left by the scroll value. With lefts
    // {0, 126, 190} and scroll 70, column 2 starts at 126 + 190 − 126 − 70 = 120, partly under the
    // name column.
    return widths_[0] + lefts_[std::size_t(col)] - lefts_[1] - horizontalScrollBar()->value();
}

int VSelectionGridWidget::RowTop(int row) const
{
    if (row < kFixedRows)
        return row * rowHeight_;
    const int top = TopRow();
    // −1 marks a data row scrolled above the view.
    return row < top ? -1 : (kFixedRows + row - top) * rowHeight_;
}

QRect VSelectionGridWidget::CellRect(int col, int row) const
{
    // An empty rect means out of the grid, off the bottom or top, or wholly under the name column.
    if (!grid_ || !grid_->Contains({col, row}))
        return {};
    const int y = RowTop(row);
    if (y < 0 || y >= viewport()->height())
        return {};
    int first = col, last = col;
    if (row == 0)
        if (const VMergedItem* item = grid_->MergedList().Find({col, row}); item && item->ColumnSpan() > 1) {
            first = item->TopLeft().col;
            last = item->BottomRight().col;
        }
    const int left = ColumnLeft(first);
    const QRect rect(left, y, ColumnLeft(last) + widths_[std::size_t(last)] - left, rowHeight_);
    // Data columns scrolled under the fixed name column are out of view.
    if (col > 0 && rect.right() < widths_[0])
        return {};
    return rect;
}

VCell VSelectionGridWidget::CellAt(QPoint point) const
{
    if (!grid_ || point.x() < 0 || point.y() < 0 || point.x() >= viewport()->width() ||
        point.y() >= viewport()->height())
        return {-1, -1};
    // Heading rows map straight through; lower rows are offset by the scroll. Rows past the end
    // are rejected by Contains below.
    int row = point.y() / rowHeight_;
    if (row >= kFixedRows)
        row = TopRow() + row - kFixedRows;
    int col = -1;
    // The name column takes any point over it, even where data columns are scrolled beneath.
    if (point.x() < widths_[0]) {
        col = 0;
    } else {
        for (int c = 1; c < grid_->ColumnCount() && col < 0; ++c) {
            const int left = ColumnLeft(c);
            if (point.x() >= left && point.x() < left + widths_[std::size_t(c)])
                col = c;
        }
    }
    if (col < 0 || !grid_->Contains({col, row}))
        return {-1, -1};
    return {col, row};
}

void VSelectionGridWidget::PaintCell(QPainter& painter, const VCellType& cell, const QRect& rect, int row) const
{
    // Even data rows are shaded; heading rows never are.
    const bool shaded = row >= kFixedRows && row % 2 == 0;
    const QColor fill = shaded ? ShadeColour() : palette().color(QPalette::Base);
    painter.fillRect(rect, fill);
    painter.setPen(OutlineColour());
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (cell.IsKind(kCellEmpty))
        return;

    const QSize box = CheckBoxSize();
    const QFontMetrics metrics(font());
    const int tw = metrics.horizontalAdvance(cell.Text());
    const int th = metrics.height();
    const int w = rect.width();
    const int boxTop = rect.top() + (rect.height() - box.height()) / 2;
    const int textTop = rect.top() + (rect.height() - th) / 2;
    int boxLeft = rect.left() + 4;
    // Box and text are centred as one block only when they fit. For example, a 100-pixel cell with
    // a 13-pixel box and 30-pixel text gives a 55-pixel block, and the box starts 22 + 4 pixels
    // in. Otherwise both start 4 pixels from the left.
    if (cell.Alignment() == kAlignCentre && box.width() + tw + 12 <= w)
        boxLeft = rect.left() + (w - (box.width() + tw + 12)) / 2 + 4;
    const int textLeft = boxLeft + box.width() + 4;

    painter.save();
    // Clipped to inside the border, so long text cannot run over its neighbours.
    painter.setClipRect(rect.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    if (!cell.Text().isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(textLeft, textTop, std::max(0, rect.right() - textLeft), th),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cell.Text());
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(QPoint(boxLeft, boxTop), box);
    option.state = CheckBoxState(cell.State());
    // A disabled widget greys every box, whatever the cell's own state.
    if (!isEnabled())
        option.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    painter.restore();
}

void VSelectionGridWidget::PaintGrid(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, palette().color(QPalette::Base));
    if (!grid_ || grid_->ColumnCount() == 0)
        return;
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int nameWidth = widths_[0];
    const int headingHeight = kFixedRows * rowHeight_;

    // The headings are always painted; data rows follow from the top row down to the viewport's
    // bottom edge.
    std::vector<int> rows = {0, 1};
    for (int r = TopRow(); r < grid_->RowCount() && RowTop(r) < height; ++r)
        rows.push_back(r);
    std::vector<int> columns;
    for (int c = 1; c < grid_->ColumnCount(); ++c) {
        const int left = ColumnLeft(c);
        // Only columns reaching past the name column and starting before the right edge are
        // painted.
        if (left + widths_[std::size_t(c)] > nameWidth && left < width)
            columns.push_back(c);
    }

    for (int row : rows) {
        const int y = RowTop(row);
        const QRect band(0, y, width, rowHeight_);
        if (!band.intersects(area))
            continue;
        // The data columns pass under the fixed name column; the measurement rows under the headings.
        painter.save();
        // Data cells go first, clipped out of the name column and, for data rows, out of the
        // headings; the name cell is then painted in its own clip.
        painter.setClipRect(QRect(nameWidth, row < kFixedRows ? 0 : headingHeight, width, height).intersected(area));
        const VMergedItem* painted = nullptr;
        for (int c : columns) {
            if (row == 0) {
                const VMergedItem* item = grid_->MergedList().Find({c, 0});
                // Cells of one merged heading sit side by side, so only the first visible one is
                // painted, with a rect spanning them all.
                if (item && item == painted)
                    continue;
                painted = item;
            }
            PaintCell(painter, grid_->Cell(c, row), CellRect(c, row), row);
        }
        painter.restore();
        painter.save();
        painter.setClipRect(QRect(0, row < kFixedRows ? 0 : headingHeight, nameWidth, height).intersected(area));
        PaintCell(painter, grid_->Cell(0, row), QRect(0, y, nameWidth, rowHeight_), row);
        painter.restore();
    }
}

void VSelectionGridWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    PaintGrid(painter, event->rect());
}

void VSelectionGridWidget::mousePressEvent(QMouseEvent* event)
{
    // Any other button clears the remembered cell, so a following left release is not taken as a
    // click.
    pressed_ = event->button() == Qt::LeftButton ? CellAt(event->position().toPoint()) : VCell{-1, -1};
    event->accept();
}

void VSelectionGridWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release of another button leaves the remembered press in place.
    if (event->button() != Qt::LeftButton || !grid_)
        return;
    // A click is a press and a release on the same position, as a button takes it.
    const VCell cell = CellAt(event->position().toPoint());
    const VCell pressed = pressed_;
    pressed_ = {-1, -1};
    event->accept();
    if (cell.col < 0 || !(cell == pressed))
        return;
    // Repaints and signals only when the controller reports a change.
    if (grid_->ClickCell(cell.col, cell.row)) {
        viewport()->update();
        Q_EMIT cellClicked(cell.col, cell.row);
    }
}

void VSelectionGridWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A wheel with no vertical turn is left to the base class.
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    if (!grid_)
        return;
    // Whole rows only: one per notch; a fine-grained wheel adds up to notches.
    if ((delta > 0) != (wheelRemainder_ > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    while (std::abs(wheelRemainder_) >= kWheelStep) {
        const bool down = wheelRemainder_ < 0;
        wheelRemainder_ += down ? kWheelStep : -kWheelStep;
        const int top = TopRow();
        // Scrolling stops at either end: down only while rows remain below the view, and up no
        // further than the first data row.
        if (down && top + VisibleRowCount() < grid_->RowCount())
            SetTopRow(top + 1);
        else if (!down && top > kFixedRows)
            SetTopRow(top - 1);
    }
}

void VSelectionGridWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The number of visible rows and the room for data columns both follow the viewport's size.
    UpdateScrollBars();
}

void VSelectionGridWidget::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Row height and column widths come from the font metrics and the style's check-box size, so
    // both changes remeasure.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Refresh();
}

void VSelectionGridWidget::scrollContentsBy(int, int)
{
    // Nothing is scrolled by pixels: every position is computed from the scroll values, so the
    // whole viewport is repainted.
    viewport()->update();
}

QSize VSelectionGridWidget::sizeHint() const
{
    return {560, 300};
}
