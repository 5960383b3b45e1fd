#pragma once

#include "model/statistic.h"

#include <QString>
#include <vector>

class VValues;

// A grid coordinate. The two comparisons are the partial order of "lies below and right of":
// both coordinates must agree.
struct VCell {
    int col = 0;
    int row = 0;

    friend bool operator<=(VCell a, VCell b) { return a.col <= b.col && a.row <= b.row; }
    friend bool operator>=(VCell a, VCell b) { return a.col >= b.col && a.row >= b.row; }
    friend bool operator==(VCell a, VCell b) { return a.col == b.col && a.row == b.row; }
};

// Check states, numbered as the visual-style check-box states they are drawn with.
enum VCheckState : int {
    kCheckUnticked = 1, // CBS_UNCHECKEDNORMAL
    kCheckDisabled = 4, // CBS_UNCHECKEDDISABLED: unticked and not selectable
    kCheckTicked = 5,   // CBS_CHECKEDNORMAL
    kCheckMixed = 9,    // CBS_MIXEDNORMAL
};

// What a grid position holds.
enum VCellKind : int {
    kCellMeasurementName = 0, // column 0, rows 2 onward
    kCellPhaseHeading = 1,    // row 0, columns 1 onward
    kCellStatisticHeading = 2, // row 1, columns 1 onward
    kCellData = 3,            // one series: measurement x phase x statistic
    kCellEmpty = 4,           // nothing to select; always disabled
};

enum VCellAlignment : int { kAlignLeft = 0, kAlignCentre = 1 };

// One grid position: its kind, its check state and, for data cells, the series behind it.
class VCellType {
public:
    // Measurement 0, phase 5 (none), statistic Unknown, no values, left-aligned.
    explicit VCellType(int kind = kCellEmpty);
    VCellType(int kind, VStatistic statistic, int phase, int measurementId);

    int State() const { return state_; }
    void SetState(int state) { state_ = state; }
    bool IsTicked() const { return state_ == kCheckTicked; }
    bool IsUnticked() const { return state_ == kCheckUnticked; }
    bool IsMixed() const { return state_ == kCheckMixed; }
    bool IsDisabled() const { return state_ == kCheckDisabled; }
    void SetTicked() { state_ = kCheckTicked; }
    void SetUnticked() { state_ = kCheckUnticked; }
    void SetMixed() { state_ = kCheckMixed; }

    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment) { alignment_ = alignment; }
    const VValues* Values() const { return values_; }
    void SetValues(const VValues* values) { values_ = values; }
    int MeasurementId() const { return measurementId_; }
    int Phase() const { return phase_; }
    VStatistic Statistic() const { return statistic_; }
    int Kind() const { return kind_; }
    // The grid text of the position: a measurement, phase or statistic name; empty for data cells.
    const QString& Text() const { return text_; }
    void SetText(QString text) { text_ = std::move(text); }

    bool IsKind(int kind) const { return kind_ == kind; }
    bool HasMeasurement(int id) const { return measurementId_ == id; }
    bool HasPhase(int phase) const { return phase_ == phase; }
    bool HasStatistic(VStatistic statistic) const { return statistic_ == statistic; }

private:
    int state_ = kCheckTicked;
    int alignment_ = kAlignLeft;
    const VValues* values_ = nullptr; // not owned
    int measurementId_ = 0;
    int phase_ = 5;
    VStatistic statistic_ = VStatistic::Unknown;
    int kind_ = kCellEmpty;
    QString text_;
};

// A heading range drawn as one cell (the columns of one phase in row 0).
class VMergedItem {
public:
    VMergedItem(VCell topLeft, VCell bottomRight) : topLeft_(topLeft), bottomRight_(bottomRight) {}
    VCell TopLeft() const { return topLeft_; }
    VCell BottomRight() const { return bottomRight_; }
    bool Contains(VCell cell) const { return cell >= topLeft_ && cell <= bottomRight_; }
    int ColumnSpan() const { return bottomRight_.col - topLeft_.col + 1; }

private:
    VCell topLeft_;
    VCell bottomRight_;
};

class VMergedList {
public:
    void Add(const VMergedItem& item) { items_.push_back(item); }
    const VMergedItem& Item(int index) const { return items_.at(std::size_t(index)); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }
    // The first item, in insertion order, that contains the cell; nullptr when none does.
    const VMergedItem* Find(VCell cell) const;

private:
    std::vector<VMergedItem> items_;
};
