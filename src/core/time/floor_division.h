#pragma once

#include <QtGlobal>

namespace quillet {

// Integer division rounded towards minus infinity: -1 ms lies in the second
// before the epoch, month -1 in the year before.
constexpr qint64 floorDiv(qint64 value, qint64 divisor) {
    qint64 quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

}  // namespace quillet
