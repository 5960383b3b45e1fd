#pragma once

#include "view/recording_tables.h"

#include <QAbstractTableModel>
#include <memory>

// A small text table (parameters, events, summary): row 0 of the columns is the header.
class VTextColumnsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit VTextColumnsModel(VTextColumns table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const VTextColumns& Table() const { return table_; }

private:
    VTextColumns table_;
};

// The measurement table, formatted cell by cell as the view asks for it.
class VMeasurementTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit VMeasurementTableModel(const VPowerQuality& recording, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const VMeasurementTable& Table() const { return table_; }

private:
    VMeasurementTable table_;
};
