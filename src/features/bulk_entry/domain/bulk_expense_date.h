#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// The date of a bulk-entry row as typed, pasted or imported, in local time.
// A whole date and time ("2025-01-15 10:30", "2025/01/15 10:30:00",
// "2025.01.15 10:30") keeps its year and time. Otherwise the text up to the
// first blank or "T" is read as a date ("2025-01-15", "2025/01/15",
// "2025.01.15", "01/15/2025", "01-15") at 00:00; a year before 2000 (and
// the year-less form) means that day of the current year. Months, days,
// hours, minutes and seconds take one or two digits, years four; a day that
// does not exist (2025-02-30, 02-29 in the year-less form, 29 February of a
// past leap year in a current year without one) gives none.
std::optional<QDateTime> tryParseBulkExpenseDate(const QString& text);
// The same with the current year taken from `today`.
std::optional<QDateTime> tryParseBulkExpenseDate(const QString& text, const QDate& today);

}  // namespace quillet
