#pragma once

#include "features/stats/domain/category_sums.h"
#include "models/expense.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// The small arithmetic every part of the AI report shares. Amounts are whole
// units, each expense rounded half away from zero before it is added.
class AiReportFigures {
public:
    // round(x / base × 100), 0 when base is 0; also for signed differences.
    static int pct(qint64 x, qint64 base);
    static int signedPct(qint64 x, qint64 base) { return pct(x, base); }
    // Calendar days from the first date to the last, both counted: the same
    // day gives 1. By date, so a 23- or 25-hour day is one day.
    static int daySpan(const QDate& first, const QDate& last) { return int(first.daysTo(last)) + 1; }
    static int daySpan(const QDateTime& first, const QDateTime& last) {
        return daySpan(first.toLocalTime().date(), last.toLocalTime().date());
    }
    // "YYYY-MM-DD", the year padded to four digits.
    static QString isoDate(const QDate& date);
    static QString isoDate(qint64 epochMs);
    // The local date of an expense.
    static QDate dateOf(const Expense& expense);
    // The value written with one decimal and read back: 2.46 gives 2.5.
    static double oneDecimal(double value);
    // The rounded amounts of the budget-included expenses by category, in
    // the order the categories first occur.
    static CategorySums sumByCategory(const QList<Expense>& expenses);
    // The category's sum, none when it does not occur.
    static std::optional<qint64> sumOf(const CategorySums& sums, const QString& categoryId) {
        return sums.contains(categoryId) ? std::optional<qint64>(sums.amountOf(categoryId)) : std::nullopt;
    }
    static QList<Expense> budgetIncluded(const QList<Expense>& expenses);
    // Largest amount first; equal amounts keep their order.
    static void sortByAmountDescending(QList<Expense>& expenses);
};

}  // namespace quillet
