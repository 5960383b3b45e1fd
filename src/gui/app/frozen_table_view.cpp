/*
 * Lays a second QTableView over the left edge of the main one. The overlay shares the main view's
 * model and selection model and shows only column 0, so that column stays put during sideways
 * scrolling. The two vertical scroll bars drive each other, and width changes to column 0 are
 * copied across. UpdateFrozenGeometry re-places the overlay after each resize, model change or
 * column fit. moveCursor and scrollTo keep keyboard moves from landing a cell under the overlay.
 */
#include "frozen_table_view.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

VFrozenColumnTableView::VFrozenColumnTableView(QWidget* parent) : QTableView(parent), frozen_(new QTableView(this))
{
    frozen_->setObjectName(QStringLiteral("frozenColumn"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // The main viewport is put under the overlay, so the overlay paints over the main view's own
    // column 0.
    viewport()->stackUnder(frozen_);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            frozen_->setColumnWidth(0, size);
            UpdateFrozenGeometry();
        }
    });
    // The bars are linked both ways without looping, because setValue with the bar's current value
    // emits nothing.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
}

void VFrozenColumnTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Before the model: on a million rows, resizing every section afterwards costs more than
    // the rest of the view.
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->setModel(model);
    // This comes after setModel, because setModel gives the overlay a fresh selection model;
    // sharing the main one makes a selection show in both views.
    frozen_->setSelectionModel(selectionModel());
    const int columns = model ? model->columnCount() : 0;
    for (int column = 1; column < columns; ++column)
        frozen_->setColumnHidden(column, true);
    // With one column or none, the overlay would only repeat the main view, so it hides.
    frozen_->setVisible(columns > 1);
    UpdateFrozenGeometry();
}

namespace {

// The shape of a cell text with every digit as '0'. Digits are equally wide in the fonts tables
// use, so texts of one shape are equally wide and one of each shape needs measuring.
QString DigitShape(QString text)
{
    for (QChar& c : text) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    return text;
}

} // namespace

void VFrozenColumnTableView::FitColumns(int margin, int sampleRows)
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const QFontMetrics cells(font());
    const QFontMetrics headers(horizontalHeader()->font());
    const int rows = m->rowCount();
    // Only the first and last sampleRows / 2 rows are measured. With 10 rows and sampleRows 8,
    // head is 4 and tailStart is 6, so rows 0-3 and 6-9 are read. With 5 rows, head is 4 and
    // tailStart is max(4, 1) = 4, so each row is read once.
    const int head = std::min(rows, sampleRows / 2);
    const int tailStart = std::max(head, rows - sampleRows / 2);
    QSet<QString> shapes;
    for (int column = 0; column < m->columnCount(); ++column) {
        // The width starts at the header text plus 8 pixels, so a column is never narrower than
        // its title.
        int width = headers.horizontalAdvance(m->headerData(column, Qt::Horizontal).toString()) + 8;
        shapes.clear();
        auto collect = [&](int row) { shapes.insert(DigitShape(m->index(row, column).data().toString())); };
        for (int row = 0; row < head; ++row)
            collect(row);
        for (int row = tailStart; row < rows; ++row)
            collect(row);
        for (const QString& shape : std::as_const(shapes))
            width = std::max(width, cells.horizontalAdvance(shape));
        setColumnWidth(column, width + margin);
    }
    frozen_->setColumnWidth(0, columnWidth(0));
    UpdateFrozenGeometry();
}

void VFrozenColumnTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
}

QModelIndex VFrozenColumnTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Keep a cell moved to with the keyboard from hiding under the frozen column.
    if (cursorAction == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        // This scrolls back by as far as the cell's left edge lies under the overlay. A cell at x
        // 30 with a 100-pixel frozen column lowers the scroll value by 70.
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozen_->columnWidth(0);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void VFrozenColumnTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A column 0 cell is always visible in the overlay, so requests for it are dropped and the
    // main view does not scroll, not even vertically.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}

void VFrozenColumnTableView::UpdateFrozenGeometry()
{
    // The overlay sits just right of the vertical header and inside the frame, as wide as column
    // 0. It is tall enough to cover both the horizontal header and the viewport.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

void FitAllColumns(QTableView* view, int margin)
{
    // Unlike FitColumns, this measures every row through resizeColumnsToContents and then adds the
    // margin to each column.
    view->resizeColumnsToContents();
    if (!view->model())
        return;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        view->setColumnWidth(column, view->columnWidth(column) + margin);
}
