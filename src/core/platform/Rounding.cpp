/*
 * Converts, adds and negates into 64-bit integers without overflow: a result outside the range
 * stops at its nearest end.
 */
#include "Rounding.h"

#include <cmath>
#include <limits>

namespace Rounding {

qint64 halfAwayFromZero(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    // Strict, unlike the upper test, since −2^63 itself fits in 64 bits.
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    // A sum overflows only when both operands have the same sign, so the sign of a tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &result))
        return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

qint64 saturatingNegate(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

} // namespace Rounding
