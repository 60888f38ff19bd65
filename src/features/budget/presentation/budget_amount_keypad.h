#pragma once

#include <QString>

namespace quillet {

// The amount keypad's rules on a whole amount of at most ten digits.
namespace budget_amount_keypad {

inline const QString kBackspace = QStringLiteral("backspace");
inline constexpr qint64 kLargestAmount = 9999999999;

// The amount after one key: a digit, "00", "000" or kBackspace. Keys that
// would pass ten digits (or the limits of "00" and "000") change nothing.
qint64 applyKey(qint64 amount, const QString& key);

}  // namespace budget_amount_keypad

}  // namespace quillet
