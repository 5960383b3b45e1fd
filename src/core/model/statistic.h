#pragma once

// The statistic of a series. Importers pass Average, Minimum or Maximum.
enum class VStatistic : int { Average = 0, Minimum = 1, Maximum = 2, Unknown = 3 };

inline constexpr VStatistic kSeriesStatistics[] = {VStatistic::Average, VStatistic::Minimum, VStatistic::Maximum};
