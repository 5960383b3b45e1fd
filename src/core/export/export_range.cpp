/*
 * Keeps the harmonic or transient order range of the export selection and pushes it into the
 * selection grid. The constructor picks the mode and the upper bound from the recording. Each
 * setter clamps the start and position into [0, maximum_], and a change ends in ApplyCurrent,
 * which hands [start_, position_] to the grid's matching range method. Mode None turns every
 * setter into a no-op.
 */
#include "export_range.h"

#include "model/power_quality.h"
#include "selection_grid.h"

#include <algorithm>

namespace {
constexpr int kFirstVoltageHarmonic = 15001;
}

VRangeSelection::VRangeSelection(const VPowerQuality& recording)
{
    if (recording.HasMeasurement(kFirstVoltageHarmonic)) {
        mode_ = VRangeMode::Harmonic;
        maximum_ = recording.Model() == VAnalyzerModel::KLS8000 ? 100 : 50;
    } else if (recording.TransientCount() > 0) {
        mode_ = VRangeMode::Transient;
        // With 7 transients the track bar spans [0, 7].
        maximum_ = recording.TransientCount();
    }
}

QString VRangeSelection::Label() const
{
    switch (mode_) {
    case VRangeMode::Harmonic: return QStringLiteral("Harmonic Selection:");
    case VRangeMode::Transient: return QStringLiteral("Transient Selection:");
    case VRangeMode::None: break;
    }
    return {};
}

void VRangeSelection::Reset(VDrawGridController& grid)
{
    // The start is cleared first, so the SetPosition below cannot be pulled up by an earlier MIN.
    start_ = 0;
    position_ = 0;
    if (mode_ != VRangeMode::None)
        SetPosition(maximum_, grid);
}

void VRangeSelection::SetPosition(int position, VDrawGridController& grid)
{
    if (mode_ == VRangeMode::None)
        return;
    position_ = std::clamp(position, 0, maximum_);
    // Example: maximum 50, start 20, thumb moved to 10 gives 10, which is then raised to 20, so
    // the range never inverts.
    if (start_ > position_)
        position_ = std::clamp(start_, 0, maximum_);
    ApplyCurrent(grid);
}

void VRangeSelection::SetMaximumText(const QString& text, VDrawGridController& grid)
{
    // A negative value means unparsable text and is ignored; empty text reads as 0.
    const int value = TextValue(text);
    // A track bar reports a change only when its position really moves.
    if (value >= 0 && std::clamp(value, 0, maximum_) != position_)
        SetPosition(value, grid);
}

QString VRangeSelection::SetMinimumText(const QString& text, VDrawGridController& grid)
{
    if (mode_ == VRangeMode::None)
        return {};
    const int value = TextValue(text);
    if (value < 0)
        return {};
    QString hint;
    start_ = value;
    // Example: harmonic mode, maximum 50, MIN 60 gives start 50 and a hint naming 60 and 50.
    if (start_ > maximum_) {
        hint = QStringLiteral("MIN %1 is above the highest %2, %3: MIN is %3 instead.")
                   .arg(value)
                   .arg(mode_ == VRangeMode::Harmonic ? QStringLiteral("harmonic order") : QStringLiteral("transient"))
                   .arg(maximum_);
        start_ = maximum_;
    }
    // Pulling the thumb up already applies the range through SetPosition.
    if (start_ > position_)
        SetPosition(start_, grid);
    if (!text.isEmpty() && text != QLatin1String(" "))
        ApplyCurrent(grid);
    return hint;
}

void VRangeSelection::Apply(int start, int upper, VDrawGridController& grid)
{
    if (mode_ == VRangeMode::None)
        return;
    // Start has no upper clamp here; a start above upper leaves every row in that order range
    // unticked.
    start_ = std::max(start, 0);
    position_ = std::clamp(upper, 0, maximum_);
    ApplyCurrent(grid);
}

void VRangeSelection::ApplyCurrent(VDrawGridController& grid) const
{
    if (mode_ == VRangeMode::Harmonic)
        grid.ApplyHarmonicRange(start_, position_);
    else if (mode_ == VRangeMode::Transient)
        grid.ApplyTransientRange(start_, position_);
}

// -1 for a text that is no number (the edits take digits only, so that is a stray paste).
int VRangeSelection::TextValue(const QString& text)
{
    // Blank text counts as 0 rather than as unparsable.
    if (text.isEmpty() || text == QLatin1String(" "))
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : -1;
}
