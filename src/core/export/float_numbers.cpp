#include "float_numbers.h"

#include <charconv>
#include <cstdint>

char* ShortestFloatText(char* first, char* last, float value)
{
    return std::to_chars(first, last, value).ptr;
}

double ShortestFloatAsDouble(float value)
{
    if (!std::isfinite(value))
        return double(value);
    char text[32];
    char* const end = ShortestFloatText(text, text + sizeof text, value);
    // The text has at most 9 significant digits, so the digits are an exact double and, for a
    // power of ten that is exact too (up to 1e22), one multiplication or division rounds
    // correctly; anything else goes through the full parser.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* at = text;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    std::uint64_t digits = 0;
    int exponent = 0;
    bool fraction = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            fraction = true;
            continue;
        }
        digits = digits * 10 + std::uint64_t(*at - '0');
        if (fraction)
            --exponent;
    }
    if (at < end) {
        int written = 0;
        const char* from = at + 1;
        if (*from == '+')
            ++from;
        std::from_chars(from, end, written);
        exponent += written;
    }
    double result;
    if (exponent >= 0 && exponent <= 22)
        result = double(digits) * kPowers[exponent];
    else if (exponent < 0 && exponent >= -22)
        result = double(digits) / kPowers[-exponent];
    else
        std::from_chars(negative ? text + 1 : text, end, result);
    return negative ? -result : result;
}
