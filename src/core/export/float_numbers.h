#pragma once

#include <cfloat>
#include <cmath>

// The analyzers store their measurements as 32-bit floats, which the recording widens to doubles
// exactly. Written as doubles they would show float noise (132.4f is 132.3999938964844); a cell
// gets the shortest decimal that reads back as the same float instead, as the analyzer shows it.

// Whether the double is exactly a float, i.e. can have come from one. A double parsed from
// decimal text is one only when that text named a float exactly, so nothing else changes.
inline bool IsSingle(double value)
{
    return std::fabs(value) <= double(FLT_MAX) && double(float(value)) == value;
}

// The shortest decimal text that reads back as `value` ("132.4", "1e-05"); at most 16
// characters. Returns the end of the text.
char* ShortestFloatText(char* first, char* last, float value);

// The double nearest to that shortest decimal: 132.4f gives 132.4.
double ShortestFloatAsDouble(float value);
