#pragma once

#include <QString>

class VDrawGridController;
class VPowerQuality;

// The harmonic/transient range of the export wizard: a track bar [0, Maximum()] whose selection
// start is typed into a MIN edit and whose position is the thumb (or typed into a MAX edit).
// Every change ticks the harmonic (or transient) rows whose order lies in [Start(), Position()]
// and unticks the others. The widget mirrors Start() and Position() after each call.
enum class VRangeMode { None, Harmonic, Transient };

class VRangeSelection {
public:
    // Harmonic mode when the recording has measurement 15001 (maximum 100 for a KLS8000
    // recording, 50 otherwise); else transient mode when it has transients (maximum = their
    // count); else None, and the range controls stay hidden.
    explicit VRangeSelection(const VPowerQuality& recording);

    VRangeMode Mode() const { return mode_; }
    bool IsVisible() const { return mode_ != VRangeMode::None; }
    int Maximum() const { return maximum_; }
    // "Harmonic Selection:" or "Transient Selection:"; empty in mode None.
    QString Label() const;
    int Start() const { return start_; }
    int Position() const { return position_; }

    // On show: the thumb goes to the maximum and the range is applied, as a track bar's change
    // event would.
    void Reset(VDrawGridController& grid);
    // The thumb moved (clamped to [0, Maximum()]); a start above it pulls it up.
    void SetPosition(int position, VDrawGridController& grid);
    // Text typed into MAX: empty or " " moves the thumb to 0, otherwise to the number.
    void SetMaximumText(const QString& text, VDrawGridController& grid);
    // Text typed into MIN: empty or " " sets the start to 0 without applying; otherwise the start
    // becomes the number, the thumb is pulled up to it when below, and the range is applied. A
    // start above Maximum() would leave no row ticked: it is lowered to Maximum() and the returned
    // hint says so (empty otherwise).
    QString SetMinimumText(const QString& text, VDrawGridController& grid);
    // Applies [start, upper] at once (the command line's --range); no-op in mode None.
    void Apply(int start, int upper, VDrawGridController& grid);

private:
    void ApplyCurrent(VDrawGridController& grid) const;
    static int TextValue(const QString& text);

    VRangeMode mode_ = VRangeMode::None;
    int maximum_ = 0;
    int start_ = 0;
    int position_ = 0;
};
