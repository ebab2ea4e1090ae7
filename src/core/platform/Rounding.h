#pragma once

#include <QtGlobal>

namespace Rounding {

// Rounds to a whole number, halves away from zero (0.5 → 1, −0.5 → −1). A value that is not finite gives 0 and a
// value beyond the 64-bit range is held at its nearest end, so an absurd entry never becomes undefined behaviour.
qint64 halfAwayFromZero(double value);

// Sum that stays at the 64-bit range's end instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);

// The opposite; the lowest value has none within 64 bits and gives the highest.
qint64 saturatingNegate(qint64 value);

} // namespace Rounding
