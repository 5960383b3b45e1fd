#pragma once

#include <QTableView>

// A table view whose first column stays in place while the others scroll sideways (the time
// column of the measurement table).
class VFrozenColumnTableView : public QTableView {
    Q_OBJECT

public:
    explicit VFrozenColumnTableView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    QTableView* FrozenView() const { return frozen_; }
    // Sets each column to its widest text plus a margin, measuring the header and a bounded
    // number of rows (every row of a million-row table would take seconds).
    void FitColumns(int margin, int sampleRows);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void UpdateFrozenGeometry();
    QTableView* frozen_;
};

// Fits every column of a small table to its widest text (all rows) plus `margin` pixels.
void FitAllColumns(QTableView* view, int margin);
