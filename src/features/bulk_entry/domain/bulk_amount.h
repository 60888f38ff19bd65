#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The amount of a bulk-entry row. Grouping commas, blanks and currency signs
// or words ("원", "円", "$", "₩", "¥", "KRW", "JPY", "USD") are dropped and
// what is left is read as a decimal number with at most one decimal point:
// "12,500원" is 12500, "12.50" is 12.5. A minus sign stays, so "-5,000" is
// -5000 and never a positive amount.

// The text a pasted or imported amount is written as: the number in its
// shortest form ("12.50" gives "12.5"), or the trimmed text unchanged when it
// is no number, so the row shows what came in and stays invalid.
QString normalizedBulkAmountText(const QString& text);

// The number the text stands for, or none.
std::optional<double> parseBulkAmount(const QString& text);

// The shortest decimal form of a number: 12500, 12.5.
QString shortestDecimalText(double value);

}  // namespace quillet
