/*
 * Wraps two recording tables as read-only Qt table models, one per class, so views can show them
 * without copying cells. VTextColumnsModel treats row 0 of its columns as the header, so view row
 * r reads source row r + 1. VMeasurementTableModel has its own header lookup but still skips
 * source row 0 for data. Both are flat tables, so a valid parent means a child level, which has no
 * rows or columns.
 */
#include "table_models.h"

VTextColumnsModel::VTextColumnsModel(VTextColumns table, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table))
{
}

int VTextColumnsModel::rowCount(const QModelIndex& parent) const
{
    // Row 0 is the header, so a table of 5 source rows shows 4 data rows; std::max keeps an empty
    // table at 0 rather than -1.
    return parent.isValid() ? 0 : std::max(0, table_.RowCount() - 1);
}

int VTextColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.ColumnCount();
}

QVariant VTextColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return table_.Cell(index.row() + 1, index.column());
    return {};
}

QVariant VTextColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return table_.Cell(0, section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

VMeasurementTableModel::VMeasurementTableModel(const VPowerQuality& recording, QObject* parent)
    : QAbstractTableModel(parent), table_(recording)
{
}

int VMeasurementTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.RowCount() - 1;
}

int VMeasurementTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.ColumnCount();
}

QVariant VMeasurementTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return table_.Cell(index.row() + 1, index.column());
    // Every column except the first (the row label) is right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant VMeasurementTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return table_.Header(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
