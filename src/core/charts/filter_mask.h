#pragma once

// Bits of the Trends filter mask: the filter panel sets them, the measurement tree reads them.
enum VFilterBit : int {
    kFilterL1 = 0x001,
    kFilterL2 = 0x002,
    kFilterL3 = 0x004,
    kFilterNeutral = 0x008,
    kFilterAverage = 0x010,
    kFilterMinimum = 0x020,
    kFilterMaximum = 0x040,
    kFilterTrends = 0x080,
    kFilterHistogram = 0x100,
    kFilterBars = 0x200,
    kFilterGroupByPhase = 0x400,
    kFilterGroupByStatistic = 0x800,
};
